#pragma once

#include <QWidget>

class QGroupBox;
class QProgressBar;
class QTextEdit;
class QToolButton;

namespace corvane::gui {

class ListBox;
class PaneSplitter;
class ProtocolEdit;

// A job page of a Data Backup task: "Data Backup" (TabSheet2) or "Restore Data" (TabSheet5).
// Both have the same layout; they differ in the names of their controls.
class BackupPage : public QWidget {
    Q_OBJECT
public:
    enum class Direction { Backup, Restore };
    explicit BackupPage(Direction direction, QWidget* parent = nullptr);

    Direction direction() const { return m_direction; }

    // Tool bar.                                            Backup        / Restore
    QToolButton* collectButton() const { return m_collect; }        // BackupFiles  / RestoreFiles
    QToolButton* startButton() const { return m_start; }            // StartBackup  / StartRestore
    QToolButton* stopButton() const { return m_stop; }              // StopBackup   / StopRestore
    QToolButton* saveProtocolButton() const { return m_saveProtocol; }    // ToolButton2 / 11
    QToolButton* printProtocolButton() const { return m_printProtocol; }  // ToolButton3 / 12

    // Panes.
    QWidget* listPanel() const { return m_listPanel; }              // Panel1     / Panel6
    QGroupBox* copyGroup() const { return m_copyGroup; }            // GroupBox4  / GroupBox8
    ListBox* copyList() const { return m_copyList; }                // ListBox2   / ListBox5
    QGroupBox* replaceGroup() const { return m_replaceGroup; }      // GroupBox5  / GroupBox11
    ListBox* replaceList() const { return m_replaceList; }          // ListBox3   / ListBox7
    QGroupBox* deleteGroup() const { return m_deleteGroup; }        // GroupBox9  / GroupBox10
    ListBox* deleteList() const { return m_deleteList; }            // ListBox4   / ListBox6
    QGroupBox* protocolGroup() const { return m_protocolGroup; }    // GroupBox6  / GroupBox7
    ProtocolEdit* protocol() const { return m_protocol; }           // RichEdit2  / RichEdit1
    QProgressBar* progressBar() const { return m_progress; }        // ProgressBar1 / 3

    // Stored pane sizes: width of "Copy" (Splitter5 / 12), height of the list panel
    // (Splitter6 / 11), height of "Replace" (Splitter7 / 13).
    PaneSplitter* copyWidthSplitter() const { return m_copyWidth; }
    PaneSplitter* listPanelHeightSplitter() const { return m_listPanelHeight; }
    PaneSplitter* replaceHeightSplitter() const { return m_replaceHeight; }

private:
    Direction m_direction;
    QToolButton* m_collect;
    QToolButton* m_start;
    QToolButton* m_stop;
    QToolButton* m_saveProtocol;
    QToolButton* m_printProtocol;
    QWidget* m_listPanel;
    QGroupBox* m_copyGroup;
    ListBox* m_copyList;
    QGroupBox* m_replaceGroup;
    ListBox* m_replaceList;
    QGroupBox* m_deleteGroup;
    ListBox* m_deleteList;
    QGroupBox* m_protocolGroup;
    ProtocolEdit* m_protocol;
    QProgressBar* m_progress;
    PaneSplitter* m_copyWidth;
    PaneSplitter* m_listPanelHeight;
    PaneSplitter* m_replaceHeight;
};

// The list groups of the job pages are white.
void SetWhiteBackground(QWidget* widget);

// The Schedule page's protocol pane: plain text the user may also type into.
QTextEdit* MakeProtocolPane(const QString& name, QWidget* parent = nullptr);

}  // namespace corvane::gui
