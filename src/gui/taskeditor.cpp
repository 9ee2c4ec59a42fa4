/*
 * Drives the task page's editor: the source and target folder trees, the option groups, the entry
 * list with its buttons, and the preview line that shows the chosen option with both folders. Each
 * handler changes the window's task document and then has the window show the task list again;
 * list lines and document entries are matched by index. An event filter on the trees' viewports,
 * the list and the editor's controls tracks key presses in the list, rebuilds the preview on a
 * mouse press in a tree and switches off guided help on mouse release.
 */
#include "gui/taskeditor.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/foldertreeops.h"
#include "gui/guidedhelp.h"
#include "gui/mainwindow.h"
#include "gui/pathform.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace corvane::gui {
namespace {

// A folder counts only when the platform check says it is qualified; an unqualified path leaves
// its side of the preview blank and adds no entry.
bool Qualifies(const QString& folder) {
    return platform::IsQualifiedFolder(ToUtf8(folder));
}

// A tree that loses the focus still shows which folder is chosen in it.
void KeepSelectionVisible(QWidget* tree) {
    // Copies the active highlight colours into the inactive group, so an unfocused tree draws its
    // selection exactly as a focused one does.
    QPalette palette = tree->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    tree->setPalette(palette);
}

}  // namespace

TaskEditor::TaskEditor(MainWindow& window)
    : QObject(&window),
      m_window(window),
      m_document(window.document()),
      m_page(*window.taskPage()),
      m_help(new GuidedHelp(m_page)) {
    // Folder names are text, never markup.
    m_page.previewLabel()->setTextFormat(Qt::PlainText);

    const QString home = QDir::toNativeSeparators(QDir::homePath());
    for (FolderTree* tree : {m_page.sourceTree(), m_page.targetTree()}) {
        KeepSelectionVisible(tree);
        tree->setPath(home);
        // The filter goes on the viewport, where the mouse events arrive, not on the tree itself.
        tree->viewport()->installEventFilter(this);
        connect(tree, &FolderTree::pathChanged, this, &TaskEditor::onFolderChanged);
    }

    connect(m_page.backupOptions(), &RadioGroup::clicked, this, &TaskEditor::onBackupOptionClicked);
    connect(m_page.transferOptions(), &RadioGroup::clicked, this,
            &TaskEditor::onTransferOptionClicked);
    connect(m_page.addTaskButton(), &QPushButton::clicked, this, &TaskEditor::onAddEntry);
    connect(m_page.editTaskButton(), &QPushButton::clicked, this, &TaskEditor::onEditEntry);
    connect(m_page.deleteTaskButton(), &QPushButton::clicked, this, &TaskEditor::onDeleteEntry);
    connect(m_page.addMyDocsButton(), &QPushButton::clicked, this, &TaskEditor::onAddDocuments);
    connect(m_page.addDirectoryButton(), &QToolButton::clicked, this, &TaskEditor::onAddFolder);
    connect(m_page.refreshButton(), &QToolButton::clicked, this, &TaskEditor::onRefreshTrees);

    // onEntrySelected answers the user only: a click on a line, or a key that moves the selection.
    // The program's own changes of the list (rebuilding it, reselecting a line) run no handler.
    QListWidget* list = m_page.taskList();
    connect(list, &QListWidget::clicked, this, &TaskEditor::onEntrySelected);
    // The filter sets m_listKey on a key press in the list, so only a keyboard move of the current
    // row runs onEntrySelected, which clears the flag again.
    connect(list, &QListWidget::currentRowChanged, this, [this] {
        if (m_listKey) onEntrySelected();
    });
    list->installEventFilter(this);

    // A mouse release on any of these controls switches off guided help (see eventFilter).
    for (QWidget* control :
         {m_page.editorPanel(), static_cast<QWidget*>(m_page.titleEdit()),
          static_cast<QWidget*>(m_page.sourceGroup()), static_cast<QWidget*>(m_page.targetGroup()),
          m_page.addDirectoryBar(), static_cast<QWidget*>(m_page.previewLabel())})
        control->installEventFilter(this);
}

// Every branch returns false, so no event is ever consumed; the filter only watches.
bool TaskEditor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_page.taskList()) {
        // m_listKey is true from a key press to its release, the span in which a row change counts
        // as the user's.
        if (type == QEvent::KeyPress)
            m_listKey = true;
        else if (type == QEvent::KeyRelease)
            m_listKey = false;
        return false;
    }
    const bool sourceTree = watched == m_page.sourceTree()->viewport();
    const bool targetTree = watched == m_page.targetTree()->viewport();
    if (sourceTree || targetTree) {
        if (type == QEvent::MouseButtonPress) {
            // A press in either tree rebuilds the preview, just as pathChanged does, so the
            // preview follows both mouse and path changes.
            onFolderChanged();
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A left release in the target tree enables the Add directory button; in the source
            // tree it only switches off help.
            if (targetTree)
                onTargetTreeClicked();
            else
                m_help->DeactivateHelp();
        }
        return false;
    }
    // On any other watched control, a release of any mouse button switches off guided help.
    if (type == QEvent::MouseButtonRelease) m_help->DeactivateHelp();
    return false;
}

QString TaskEditor::PreviewLine() const {
    // The task kind chooses which option group supplies the option index for the prefix.
    const int kind = m_window.TaskKind();
    const RadioGroup* options =
        tasks::IsBackup(kind) ? m_page.backupOptions() : m_page.transferOptions();
    QString source = m_page.sourceTree()->path();
    QString target = m_page.targetTree()->path();
    // An unqualified folder is shown as empty: with the target unqualified, the line ends in " <->
    // " with nothing after it.
    if (!Qualifies(source)) source.clear();
    if (!Qualifies(target)) target.clear();
    return FromUtf8(std::string(tasks::OptionPrefix(kind, options->itemIndex()))) + source +
           QStringLiteral(" <-> ") + target;
}

void TaskEditor::RebuildPreview() {
    m_page.previewLabel()->setText(PreviewLine());
}

void TaskEditor::KindChanging() {
    m_help->DeactivateHelp();
    m_page.previewLabel()->clear();
    RebuildPreview();
}

int TaskEditor::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = m_page.taskList()->selectedItems();
    // -1 for no selection; every caller checks for it before using the index.
    if (selected.isEmpty()) return -1;
    // Only the first selected line counts.
    const int index = m_page.taskList()->row(selected.first());
    // Every line has its entry; this only guards against a list rebuilt behind our back.
    return index < static_cast<int>(m_document.entries().size()) ? index : -1;
}

void TaskEditor::SelectLine(int index) {
    // setCurrentRow emits currentRowChanged, but onEntrySelected runs only while m_listKey is set.
    m_page.taskList()->setCurrentRow(index);
}

void TaskEditor::AddEntry(const QString& source, const QString& target) {
    const int kind = m_window.TaskKind();
    const RadioGroup* options =
        tasks::IsBackup(kind) ? m_page.backupOptions() : m_page.transferOptions();
    tasks::Entry entry{ToUtf8(source), ToUtf8(target),
                       static_cast<std::uint8_t>(options->itemIndex())};
    // A duplicate is found by comparing the line this entry would show with each listed line
    // through PathsEqual; a duplicate adds nothing yet still marks the document modified.
    const std::string line = tasks::ListLine(kind, entry);
    const QListWidget* list = m_page.taskList();
    bool duplicate = false;
    for (int i = 0; i < list->count() && !duplicate; ++i)
        duplicate = platform::PathsEqual(ToUtf8(list->item(i)->text()), line);
    if (duplicate)
        m_document.SetModified(true);
    else
        m_document.AddEntry(std::move(entry));
}

// Returns false for folders that lie apart; for the other three relations it warns with the reason
// and both folders and returns true, so the caller adds or changes nothing.
bool TaskEditor::RefuseOverlap(const QString& source, const QString& target) {
    QString why;
    switch (platform::RelateFolders(ToUtf8(source), ToUtf8(target))) {
        case platform::FolderRelation::Apart:
            return false;
        case platform::FolderRelation::Same:
            why = QStringLiteral("Source and target are the same folder.");
            break;
        case platform::FolderRelation::FirstInsideSecond:
            why = QStringLiteral(
                "The source folder lies inside the target folder: the backup "
                "would delete it as a file of the target.");
            break;
        case platform::FolderRelation::SecondInsideFirst:
            why = QStringLiteral(
                "The target folder lies inside the source folder: every run "
                "would copy the backup into itself once more.");
            break;
    }
    m_window.dialogs().warning(
        &m_window, QStringLiteral("Folders overlap"),
        QStringLiteral("%1\n\nSource: %2\nTarget: %3\n\nChoose a target folder that lies apart "
                       "from the source folder.")
            .arg(why, source, target));
    return true;
}

void TaskEditor::onAddEntry() {
    m_page.deleteTaskButton()->setEnabled(false);
    const QString source = m_page.sourceTree()->path();
    const QString target = m_page.targetTree()->path();
    // Both folders must qualify and not overlap; when a folder does not qualify, nothing is added
    // and no message appears.
    if (Qualifies(source) && Qualifies(target) && !RefuseOverlap(source, target))
        AddEntry(source, target);
    m_window.ShowTaskList();
}

void TaskEditor::onAddDocuments() {
    m_page.deleteTaskButton()->setEnabled(false);
    // An account without a documents folder gives no source at all: that adds nothing.
    const QString documents = FromUtf8(platform::DocumentsFolder());
    const QString target = m_page.targetTree()->path();
    if (Qualifies(documents) && Qualifies(target) && !RefuseOverlap(documents, target))
        AddEntry(documents, target);
    m_window.ShowTaskList();
}

void TaskEditor::onEditEntry() {
    const int index = SelectedIndex();
    if (index < 0) return;
    const tasks::Entry& entry = m_document.entries()[static_cast<size_t>(index)];
    // Made for each edit: its fields would otherwise stand beside the window's own Edit1.
    PathForm form(&m_window);
    form.sourceEdit()->setText(FromUtf8(entry.source));
    form.targetEdit()->setText(FromUtf8(entry.target));
    // Both new folders must exist and not overlap; otherwise the entry stays as it was, with no
    // message for a missing folder.
    if (m_window.dialogs().exec(form) == QDialog::Accepted) {
        const QString source = form.sourceEdit()->text();
        const QString target = form.targetEdit()->text();
        if (platform::DirectoryExists(ToUtf8(source)) &&
            platform::DirectoryExists(ToUtf8(target)) && !RefuseOverlap(source, target)) {
            m_document.SetEntryFolders(static_cast<size_t>(index), ToUtf8(source), ToUtf8(target));
            m_window.ShowTaskList();
        }
    }
    // Shown again in any case, so the trees and option group return to the entry, edited or not.
    ShowEntry(index);
}

void TaskEditor::onDeleteEntry() {
    const int index = SelectedIndex();
    // With no selection nothing is removed, yet the document is still marked modified.
    if (index >= 0) m_document.RemoveEntry(static_cast<size_t>(index));
    m_document.SetModified(true);
    m_window.ShowTaskList();
    m_page.deleteTaskButton()->setEnabled(false);
    m_page.editTaskButton()->setEnabled(false);
}

void TaskEditor::onEntrySelected() {
    // Clears the key flag, so that a later row change made by the program runs no handler.
    m_listKey = false;
    m_help->DeactivateHelp();
    m_page.previewLabel()->clear();
    const int index = SelectedIndex();
    if (index < 0) return;
    m_page.deleteTaskButton()->setEnabled(true);
    m_page.editTaskButton()->setEnabled(true);
    ShowEntry(index);
}

void TaskEditor::ShowEntry(int index) {
    // A copy: setting the option group may change the entry.
    const tasks::Entry entry = m_document.entries()[static_cast<size_t>(index)];
    m_page.previewLabel()->clear();
    m_page.sourceTree()->collapseAll();
    m_page.targetTree()->collapseAll();
    m_page.sourceTree()->setPath(FromUtf8(entry.source));
    m_page.targetTree()->setPath(FromUtf8(entry.target));
    SetOptionGroup(entry.option);
    RebuildPreview();
    // Reselecting the line is a program change: it runs no handler while m_listKey is clear.
    SelectLine(index);
}

void TaskEditor::SetOptionGroup(int option) {
    RadioGroup* options =
        tasks::IsBackup(m_window.TaskKind()) ? m_page.backupOptions() : m_page.transferOptions();
    // A stored value other than 0 and 1 reads as the last item, as the task list shows it.
    options->setItemIndex(std::clamp(option, 0, options->count() - 1));
}

void TaskEditor::onBackupOptionClicked() {
    OptionClick(m_page.backupOptions()->itemIndex());
}

void TaskEditor::onTransferOptionClicked() {
    OptionClick(m_page.transferOptions()->itemIndex());
}

// A click marks the document modified and rebuilds the preview even with no line selected; only
// with a selection does that entry take the option and the list get shown again.
void TaskEditor::OptionClick(int option) {
    m_help->DeactivateHelp();
    m_document.SetModified(true);
    m_page.previewLabel()->clear();
    RebuildPreview();
    const int index = SelectedIndex();
    if (index < 0) return;
    m_document.SetEntryOption(static_cast<size_t>(index), static_cast<std::uint8_t>(option));
    m_window.ShowTaskList();
}

void TaskEditor::onFolderChanged() {
    m_page.previewLabel()->clear();
    RebuildPreview();
}

void TaskEditor::onTargetTreeClicked() {
    m_help->DeactivateHelp();
    m_page.addDirectoryButton()->setEnabled(true);
}

void TaskEditor::onAddFolder() {
    FolderTree* tree = m_page.targetTree();
    const QString folder = tree->path();
    InputRequest request;
    request.title = QStringLiteral("Add directory");
    request.label = QStringLiteral("New directory");
    const QString name = m_window.dialogs().inputText(&m_window, request).value_or(QString());
    // Without a chosen folder the name would land in the file-system root.
    if (Qualifies(folder)) {
        const std::string path = platform::JoinPath(ToUtf8(folder), ToUtf8(name));
        // Whether it worked shows in the tree; a refused name is not worth a message.
        if (!platform::DirectoryExists(path)) platform::CreateFolder(path);
    }
    // The tree is reread and the folder expanded even when nothing was created, so the tree shows
    // what is really on disk.
    RereadFolders(*tree, {folder});
    ExpandFolder(*tree, folder);
}

void TaskEditor::onRefreshTrees() {
    // Each tree is reread with the folders that were expanded before kept open.
    for (FolderTree* tree : {m_page.sourceTree(), m_page.targetTree()})
        RereadFolders(*tree, ExpandedFolders(*tree));
}

}  // namespace corvane::gui
