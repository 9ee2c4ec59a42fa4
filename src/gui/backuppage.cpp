/*
 * Builds the Backup and Restore job pages from one layout, taking every control's object name from
 * one of two name tables. A tool bar sits on top and a progress bar at the bottom. Between them a
 * vertical splitter holds the list panel above the protocol group. Inside the list panel, Copy
 * sits beside a vertical splitter of Replace over Delete. works, list and group map engine work
 * kinds to those panes.
 */
#include "gui/backuppage.h"

#include "gui/listbox.h"
#include "gui/protocoledit.h"
#include "gui/widgets.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QTextEdit>

namespace corvane::gui {
namespace {

// Both tables fill these fields in declaration order, so a new field must go at the same place in
// each. The last three fields name splitters.
struct Names {
    const char* page;
    const char* collect;
    const char* start;
    const char* startCaption;
    const char* stop;
    const char* saveProtocol;
    const char* printProtocol;
    const char* listPanel;
    const char* copyGroup;
    const char* copyList;
    const char* replaceGroup;
    const char* replaceList;
    const char* deleteGroup;
    const char* deleteList;
    const char* protocolGroup;
    const char* protocol;
    const char* progress;
    const char* copyWidth;
    const char* listPanelHeight;
    const char* replaceHeight;
};

constexpr Names kBackup = {"TabSheet2",    "BackupFiles", "StartBackup", "Start Backup",
                           "StopBackup",   "ToolButton2", "ToolButton3", "Panel1",
                           "GroupBox4",    "ListBox2",    "GroupBox5",   "ListBox3",
                           "GroupBox9",    "ListBox4",    "GroupBox6",   "RichEdit2",
                           "ProgressBar1", "Splitter5",   "Splitter6",   "Splitter7"};
constexpr Names kRestore = {"TabSheet5",    "RestoreFiles", "StartRestore", "Start Restore",
                            "StopRestore",  "ToolButton11", "ToolButton12", "Panel6",
                            "GroupBox8",    "ListBox5",     "GroupBox11",   "ListBox7",
                            "GroupBox10",   "ListBox6",     "GroupBox7",    "RichEdit1",
                            "ProgressBar3", "Splitter12",   "Splitter11",   "Splitter13"};

// Latin-1 is enough because every name in the tables is plain ASCII.
QString Name(const char* name) {
    return QString::fromLatin1(name);
}

}  // namespace

void SetWhiteBackground(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without autoFillBackground the palette's Window colour is not painted, and the group would
    // show its parent's background.
    widget->setAutoFillBackground(true);
}

QTextEdit* MakeProtocolPane(const QString& name, QWidget* parent) {
    auto* pane = new QTextEdit(parent);
    pane->setObjectName(name);
    // The user may type into it, as into the job pages' panes; what is typed goes out with the
    // mail. Lines written by the program are no edits of the user's, so there is no undo.
    pane->setAcceptRichText(false);
    pane->setUndoRedoEnabled(false);
    // NoWrap keeps each protocol line on one row; longer lines scroll sideways.
    pane->setLineWrapMode(QTextEdit::NoWrap);
    return pane;
}

BackupPage::BackupPage(Direction direction, QWidget* parent)
    : JobPage(parent), m_direction(direction) {
    const Names& n = direction == Direction::Backup ? kBackup : kRestore;
    setObjectName(Name(n.page));

    // The tool bar is named after the page, as "TabSheet2ToolBar".
    QWidget* bar = MakeToolBar(Name(n.page) + QStringLiteral("ToolBar"), this);
    m_collect = AddToolButton(bar, Name(n.collect), QStringLiteral("Collect Files"));
    m_start = AddToolButton(bar, Name(n.start), Name(n.startCaption));
    m_stop = AddToolButton(bar, Name(n.stop), QStringLiteral("Stop"));
    m_saveProtocol = AddToolButton(bar, Name(n.saveProtocol), QStringLiteral("Save Protocol"));
    m_printProtocol = AddToolButton(bar, Name(n.printProtocol), QStringLiteral("Print Protocol"));
    // At first the bar shows only Collect Files and the two protocol buttons.
    m_start->hide();
    m_stop->hide();

    // Each list gets its own colour: green for Copy, orange for Replace, red for Delete.
    m_copyList = new ListBox(Name(n.copyList), QColor(0, 128, 0));
    m_copyGroup = MakeGroup(Name(n.copyGroup), QStringLiteral("Copy"), m_copyList);
    m_replaceList = new ListBox(Name(n.replaceList), QColor(255, 128, 0));
    m_replaceGroup = MakeGroup(Name(n.replaceGroup), QStringLiteral("Replace"), m_replaceList);
    m_deleteList = new ListBox(Name(n.deleteList), QColor(255, 0, 0));
    m_deleteGroup = MakeGroup(Name(n.deleteGroup), QStringLiteral("Delete"), m_deleteList);
    for (QGroupBox* group : {m_copyGroup, m_replaceGroup, m_deleteGroup}) SetWhiteBackground(group);

    // The splitters are built from the inside out, so that Replace over Delete can be the second
    // pane of the Copy-width splitter.
    m_replaceHeight = new PaneSplitter(Name(n.replaceHeight), Qt::Vertical);
    m_replaceHeight->setPanes(m_replaceGroup, m_deleteGroup);
    m_copyWidth = new PaneSplitter(Name(n.copyWidth), Qt::Horizontal);
    m_copyWidth->setPanes(m_copyGroup, m_replaceHeight);
    // The list panel wraps that splitter without margins, becoming the upper pane of the
    // list-panel-height splitter.
    m_listPanel = new QWidget;
    m_listPanel->setObjectName(Name(n.listPanel));
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_copyWidth);

    m_protocol = new ProtocolEdit(Name(n.protocol));
    m_protocolGroup = MakeGroup(Name(n.protocolGroup), QStringLiteral("Protocol"), m_protocol);
    SetFailureColour(m_protocolGroup, false);
    m_listPanelHeight = new PaneSplitter(Name(n.listPanelHeight), Qt::Vertical);
    m_listPanelHeight->setPanes(m_listPanel, m_protocolGroup);

    m_progress = new QProgressBar;
    m_progress->setObjectName(Name(n.progress));
    m_progress->setValue(0);
    // At rest the bar shows no "0%"; a running execution shows its percentage.
    m_progress->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    // Stretch 1 gives all spare height to the splitters; the tool bar and the progress bar keep
    // their own height.
    layout->addWidget(m_listPanelHeight, 1);
    layout->addWidget(m_progress);
}

std::vector<engine::WorkKind> BackupPage::works() const {
    return {engine::WorkKind::Copy, engine::WorkKind::Replace, engine::WorkKind::Delete};
}

ListBox* BackupPage::list(engine::WorkKind work) const {
    switch (work) {
        case engine::WorkKind::Replace:
            return m_replaceList;
        case engine::WorkKind::Delete:
            return m_deleteList;
        // Copy, and any kind other than Replace and Delete, falls through to the Copy pane.
        default:
            return m_copyList;
    }
}

QGroupBox* BackupPage::group(engine::WorkKind work) const {
    switch (work) {
        case engine::WorkKind::Replace:
            return m_replaceGroup;
        case engine::WorkKind::Delete:
            return m_deleteGroup;
        default:
            return m_copyGroup;
    }
}

}  // namespace corvane::gui
