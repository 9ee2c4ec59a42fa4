#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace corvane::gui {

class DefinitionFileList;
class FolderTree;
class PaneSplitter;
class RadioGroup;

// The "Task" page (TabSheet1): the task files browser on the left, the task editor on the
// right. The page holds the controls only; the window's handlers give them their behaviour.
class TaskPage : public QWidget {
    Q_OBJECT
public:
    explicit TaskPage(QWidget* parent = nullptr);

    // "Task Files" (GroupBox3): folder tree ShellTreeView1 above the file list ShellListView1.
    QGroupBox* taskFilesGroup() const { return m_taskFilesGroup; }
    FolderTree* taskFilesTree() const { return m_taskFilesTree; }
    DefinitionFileList* taskFilesList() const { return m_taskFilesList; }

    // The right-hand panel (Panel2) and its tool bar.
    QWidget* editorPanel() const { return m_editorPanel; }
    QToolButton* newTaskButton() const { return m_newTask; }        // NewTaskButton "New"
    QToolButton* saveTaskButton() const { return m_saveTask; }      // SaveTaskButton "Save as..."
    QToolButton* printButton() const { return m_print; }            // ToolButton9 "Print"
    QToolButton* refreshButton() const { return m_refresh; }        // ToolButton13 "Refresh"
    QToolButton* scheduleButton() const { return m_schedule; }      // Schedule1 "Schedule"
    QToolButton* helpButton() const { return m_help; }              // HelpButton "Help" (toggle)

    QLineEdit* titleEdit() const { return m_title; }                // Edit1
    RadioGroup* kindGroup() const { return m_kind; }                // RadioGroup1 "Task"
    RadioGroup* backupOptions() const { return m_backupOptions; }   // RadioGroup2
    RadioGroup* transferOptions() const { return m_transferOptions; }  // RadioGroup3

    // Panel4: "Data Source" (GroupBox1, ShellTreeView2) beside "Data Target" (GroupBox2,
    // ShellTreeView3, with ToolButton5 "Add Directory" on ToolBar9).
    QWidget* folderPanel() const { return m_folderPanel; }
    QGroupBox* sourceGroup() const { return m_sourceGroup; }
    QGroupBox* targetGroup() const { return m_targetGroup; }
    FolderTree* sourceTree() const { return m_sourceTree; }
    FolderTree* targetTree() const { return m_targetTree; }
    QWidget* addDirectoryBar() const { return m_addDirectoryBar; }
    QToolButton* addDirectoryButton() const { return m_addDirectory; }

    QPushButton* addTaskButton() const { return m_addTask; }        // AddTaskButton "Add"
    QPushButton* editTaskButton() const { return m_editTask; }      // EditTaskButton "Edit"
    QPushButton* deleteTaskButton() const { return m_deleteTask; }  // DeleteTaskButton "Remove"
    QPushButton* addMyDocsButton() const { return m_addMyDocs; }    // Addmydocs "my docs"
    QLabel* previewLabel() const { return m_preview; }              // Label1
    QListWidget* taskList() const { return m_taskList; }            // ListBox1

    // Stored pane sizes: Splitter1 (height of ShellTreeView1), Splitter2 (width of GroupBox3),
    // Splitter3 (height of Panel4), Splitter4 (width of GroupBox1).
    PaneSplitter* treeHeightSplitter() const { return m_splitter1; }
    PaneSplitter* taskFilesWidthSplitter() const { return m_splitter2; }
    PaneSplitter* folderPanelHeightSplitter() const { return m_splitter3; }
    PaneSplitter* sourceWidthSplitter() const { return m_splitter4; }

private:
    QWidget* BuildEditor();

    QGroupBox* m_taskFilesGroup;
    FolderTree* m_taskFilesTree;
    DefinitionFileList* m_taskFilesList;
    QWidget* m_editorPanel = nullptr;
    QToolButton* m_newTask = nullptr;
    QToolButton* m_saveTask = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_schedule = nullptr;
    QToolButton* m_help = nullptr;
    QLineEdit* m_title = nullptr;
    RadioGroup* m_kind = nullptr;
    RadioGroup* m_backupOptions = nullptr;
    RadioGroup* m_transferOptions = nullptr;
    QWidget* m_folderPanel = nullptr;
    QGroupBox* m_sourceGroup = nullptr;
    QGroupBox* m_targetGroup = nullptr;
    FolderTree* m_sourceTree = nullptr;
    FolderTree* m_targetTree = nullptr;
    QWidget* m_addDirectoryBar = nullptr;
    QToolButton* m_addDirectory = nullptr;
    QPushButton* m_addTask = nullptr;
    QPushButton* m_editTask = nullptr;
    QPushButton* m_deleteTask = nullptr;
    QPushButton* m_addMyDocs = nullptr;
    QLabel* m_preview = nullptr;
    QListWidget* m_taskList = nullptr;
    PaneSplitter* m_splitter1 = nullptr;
    PaneSplitter* m_splitter2 = nullptr;
    PaneSplitter* m_splitter3 = nullptr;
    PaneSplitter* m_splitter4 = nullptr;
};

}  // namespace corvane::gui
