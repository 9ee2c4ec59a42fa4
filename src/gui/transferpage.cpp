/*
 * Builds the Transfer page (TabSheet3): a tool bar, the Copy and Move lists side by side above the
 * protocol, and a progress bar at the bottom. works() names the two work kinds the page shows, and
 * list() and group() map a kind to its list and its group.
 */
#include "gui/transferpage.h"

#include "gui/backuppage.h"
#include "gui/listbox.h"
#include "gui/protocoledit.h"
#include "gui/widgets.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QTextEdit>

namespace corvane::gui {

TransferPage::TransferPage(QWidget* parent) : JobPage(parent) {
    setObjectName(QStringLiteral("TabSheet3"));

    QWidget* bar = MakeToolBar(QStringLiteral("TabSheet3ToolBar"), this);
    m_collect =
        AddToolButton(bar, QStringLiteral("TransferFiles"), QStringLiteral("Collect Files"));
    m_start = AddToolButton(bar, QStringLiteral("StartTransfer"), QStringLiteral("Start Transfer"));
    m_stop = AddToolButton(bar, QStringLiteral("StopTransfer"), QStringLiteral("Stop"));
    m_saveProtocol =
        AddToolButton(bar, QStringLiteral("ToolButton15"), QStringLiteral("Save Protocol"));
    m_printProtocol =
        AddToolButton(bar, QStringLiteral("ToolButton16"), QStringLiteral("Print Protocol"));
    // Start and Stop begin hidden, leaving Collect Files, Save Protocol and Print Protocol on a
    // fresh page.
    m_start->hide();
    m_stop->hide();

    // Both lists are given the same green.
    const QColor green(0, 128, 0);
    m_copyList = new ListBox(QStringLiteral("ListBox9"), green);
    m_copyGroup = MakeGroup(QStringLiteral("GroupBox14"), QStringLiteral("Copy"), m_copyList);
    m_moveList = new ListBox(QStringLiteral("ListBox8"), green);
    m_moveGroup = MakeGroup(QStringLiteral("GroupBox12"), QStringLiteral("Move"), m_moveList);
    SetWhiteBackground(m_copyGroup);
    SetWhiteBackground(m_moveGroup);
    m_copyWidth = new PaneSplitter(QStringLiteral("Splitter8"), Qt::Horizontal);
    m_copyWidth->setPanes(m_copyGroup, m_moveGroup);
    m_listPanel = new QWidget;
    m_listPanel->setObjectName(QStringLiteral("Panel8"));
    auto* listLayout = new QVBoxLayout(m_listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_copyWidth);

    m_protocol = new ProtocolEdit(QStringLiteral("RichEdit3"));
    m_protocolGroup =
        MakeGroup(QStringLiteral("GroupBox13"), QStringLiteral("Protocol"), m_protocol);
    SetFailureColour(m_protocolGroup, false);
    // Splitter9 divides the lists' panel from the protocol; Splitter8 inside that panel divides
    // Copy from Move.
    m_listPanelHeight = new PaneSplitter(QStringLiteral("Splitter9"), Qt::Vertical);
    m_listPanelHeight->setPanes(m_listPanel, m_protocolGroup);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar2"));
    m_progress->setValue(0);
    // At rest the bar shows no "0%"; a running execution shows its percentage.
    m_progress->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    // The splitter takes all spare height; the tool bar and progress bar keep their own.
    layout->addWidget(m_listPanelHeight, 1);
    layout->addWidget(m_progress);
}

// Move is listed before Copy.
std::vector<engine::WorkKind> TransferPage::works() const {
    return {engine::WorkKind::Move, engine::WorkKind::Copy};
}

ListBox* TransferPage::list(engine::WorkKind work) const {
    // Move maps to the Move list; every other kind, Copy included, maps to the Copy list.
    return work == engine::WorkKind::Move ? m_moveList : m_copyList;
}

// As in list(), only Move selects the Move group.
QGroupBox* TransferPage::group(engine::WorkKind work) const {
    return work == engine::WorkKind::Move ? m_moveGroup : m_copyGroup;
}

}  // namespace corvane::gui
