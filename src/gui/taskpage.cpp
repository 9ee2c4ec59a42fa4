/*
 * Builds the Task page's widgets and keeps pointers to them, which the header's accessors hand to
 * the window's handlers. The constructor makes the left "Task Files" group, a folder tree above
 * the definition file list in a vertical splitter. It sets that group beside the editor panel from
 * BuildEditor in a horizontal splitter that fills the page. BuildEditor runs inside that call, so
 * every editor member is set before the constructor returns; nothing here connects a signal.
 */
#include "gui/taskpage.h"

#include "gui/taskfilesbrowser.h"
#include "gui/widgets.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace corvane::gui {

TaskPage::TaskPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet1"));

    // Only Splitter2 and the page's layout get the page as parent at creation; the other widgets
    // are made without one and handed to splitters, groups and layouts.
    m_taskFilesTree = new FolderTree(QStringLiteral("ShellTreeView1"));
    m_taskFilesList = new DefinitionFileList(QStringLiteral("ShellListView1"));
    m_splitter1 = new PaneSplitter(QStringLiteral("Splitter1"), Qt::Vertical);
    m_splitter1->setPanes(m_taskFilesTree, m_taskFilesList);
    m_taskFilesGroup = MakeGroup(QStringLiteral("GroupBox3"), QStringLiteral("Task Files"),
                                 m_splitter1);

    m_splitter2 = new PaneSplitter(QStringLiteral("Splitter2"), Qt::Horizontal, this);
    m_splitter2->setPanes(m_taskFilesGroup, BuildEditor());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_splitter2);
}

QWidget* TaskPage::BuildEditor() {
    m_editorPanel = new QWidget;
    m_editorPanel->setObjectName(QStringLiteral("Panel2"));
    auto* layout = new QVBoxLayout(m_editorPanel);
    layout->setContentsMargins(2, 0, 0, 0);

    // The tool buttons stand on the bar in the order they are added: New, Save as..., Print,
    // Refresh, Schedule, Help.
    QWidget* bar = MakeToolBar(QStringLiteral("ToolBar1"), m_editorPanel);
    m_newTask = AddToolButton(bar, QStringLiteral("NewTaskButton"), QStringLiteral("New"),
                              QStringLiteral("New task"));
    m_saveTask = AddToolButton(bar, QStringLiteral("SaveTaskButton"), QStringLiteral("Save as..."),
                               QStringLiteral("Save task"));
    m_print = AddToolButton(bar, QStringLiteral("ToolButton9"), QStringLiteral("Print"),
                            QStringLiteral("Print task list"));
    m_refresh = AddToolButton(bar, QStringLiteral("ToolButton13"), QStringLiteral("Refresh"),
                              QStringLiteral("Refresh directories..."));
    m_schedule = AddToolButton(bar, QStringLiteral("Schedule1"), QStringLiteral("Schedule"),
                               QStringLiteral("Add task to scheduled tasks..."));
    m_help = AddToolButton(bar, QStringLiteral("HelpButton"), QStringLiteral("Help"));
    // Help is a toggle: it stays down until clicked again.
    m_help->setCheckable(true);
    // Schedule starts hidden; opening a task file that loads whole shows it.
    m_schedule->hide();
    layout->addWidget(bar);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("Edit1"));
    m_title->setPlaceholderText(QStringLiteral("Enter a title"));
    m_title->setToolTip(QStringLiteral("Enter a title for your task"));
    layout->addWidget(m_title);

    m_kind = new RadioGroup(QStringLiteral("RadioGroup1"), QStringLiteral("Task"),
                            {QStringLiteral("Data Backup"), QStringLiteral("Data Transfer")});
    m_backupOptions = new RadioGroup(
        QStringLiteral("RadioGroup2"), QStringLiteral("Backup Options"),
        {QStringLiteral("Remove deleted files"), QStringLiteral("Keep deleted files")});
    m_transferOptions = new RadioGroup(
        QStringLiteral("RadioGroup3"), QStringLiteral("Transfer Options"),
        {QStringLiteral("Copy new data"), QStringLiteral("Move new data")});
    // Each group starts on its first choice: Data Backup, Remove deleted files, Copy new data.
    m_kind->setItemIndex(0);
    m_backupOptions->setItemIndex(0);
    m_transferOptions->setItemIndex(0);
    auto* groups = new QHBoxLayout;
    groups->addWidget(m_kind);
    groups->addWidget(m_backupOptions);
    groups->addWidget(m_transferOptions);
    layout->addLayout(groups);

    m_sourceTree = new FolderTree(QStringLiteral("ShellTreeView2"));
    m_sourceGroup = MakeGroup(QStringLiteral("GroupBox1"), QStringLiteral("Data Source"),
                              m_sourceTree);
    m_targetTree = new FolderTree(QStringLiteral("ShellTreeView3"));
    m_targetGroup = MakeGroup(QStringLiteral("GroupBox2"), QStringLiteral("Data Target"),
                              m_targetTree);
    // The Add Directory bar is made inside the target group and added to its layout after the
    // tree, so it sits below it; its button starts disabled.
    m_addDirectoryBar = MakeToolBar(QStringLiteral("ToolBar9"), m_targetGroup);
    m_addDirectory = AddToolButton(m_addDirectoryBar, QStringLiteral("ToolButton5"),
                                   QStringLiteral("Add Directory"));
    m_addDirectory->setEnabled(false);
    m_targetGroup->layout()->addWidget(m_addDirectoryBar);

    m_splitter4 = new PaneSplitter(QStringLiteral("Splitter4"), Qt::Horizontal);
    m_splitter4->setPanes(m_sourceGroup, m_targetGroup);
    m_folderPanel = new QWidget;
    m_folderPanel->setObjectName(QStringLiteral("Panel4"));
    auto* folderLayout = new QVBoxLayout(m_folderPanel);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(m_splitter4);

    auto* lower = new QWidget;
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // Captures the button row by reference and adds each button to it, so they stand left to right
    // in call order; the stretch after them keeps them at the left.
    auto makeButton = [&](const char* name, const char* caption) {
        auto* button = new QPushButton(QString::fromLatin1(caption));
        button->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(button);
        return button;
    };
    m_addTask = makeButton("AddTaskButton", "Add");
    m_editTask = makeButton("EditTaskButton", "Edit");
    m_deleteTask = makeButton("DeleteTaskButton", "Remove");
    m_addMyDocs = makeButton("Addmydocs", "my docs");
    // Edit and Remove start disabled, as the task list starts empty with nothing selected.
    m_editTask->setEnabled(false);
    m_deleteTask->setEnabled(false);
    buttons->addStretch();
    lowerLayout->addLayout(buttons);

    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("Label1"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setWordWrap(true);
    // Without auto-fill a label paints no background, so the pale yellow Window colour set below
    // would not show.
    m_preview->setAutoFillBackground(true);
    QFont bold = m_preview->font();
    bold.setBold(true);
    m_preview->setFont(bold);
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::Window, QColor(255, 253, 174));
    m_preview->setPalette(palette);
    lowerLayout->addWidget(m_preview);

    m_taskList = new QListWidget;
    m_taskList->setObjectName(QStringLiteral("ListBox1"));
    m_taskList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stretch 1 gives the task list all the spare height of the lower part, below the buttons and
    // the preview.
    lowerLayout->addWidget(m_taskList, 1);

    // Splitter3 puts the folder trees above the buttons, preview and task list, and takes the
    // editor panel's spare height below the title and option groups.
    m_splitter3 = new PaneSplitter(QStringLiteral("Splitter3"), Qt::Vertical);
    m_splitter3->setPanes(m_folderPanel, lower);
    layout->addWidget(m_splitter3, 1);
    // The panel has no parent yet; the constructor hands it to Splitter2.
    return m_editorPanel;
}

}  // namespace corvane::gui
