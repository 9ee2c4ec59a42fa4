#pragma once

#include "gui/jobpage.h"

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
class BackupPage : public JobPage {
    Q_OBJECT
public:
    enum class Direction { Backup, Restore };
    explicit BackupPage(Direction direction, QWidget* parent = nullptr);

    Direction direction() const { return m_direction; }

    // Tool bar (JobPage), Backup / Restore: BackupFiles / RestoreFiles, StartBackup /
    // StartRestore, StopBackup / StopRestore, ToolButton2 / 11, ToolButton3 / 12.

    // Panes.
    // The list panel is Panel1 / Panel6.
    QGroupBox* copyGroup() const { return m_copyGroup; }        // GroupBox4  / GroupBox8
    ListBox* copyList() const { return m_copyList; }            // ListBox2   / ListBox5
    QGroupBox* replaceGroup() const { return m_replaceGroup; }  // GroupBox5  / GroupBox11
    ListBox* replaceList() const { return m_replaceList; }      // ListBox3   / ListBox7
    QGroupBox* deleteGroup() const { return m_deleteGroup; }    // GroupBox9  / GroupBox10
    ListBox* deleteList() const { return m_deleteList; }        // ListBox4   / ListBox6
    // Protocol (JobPage): GroupBox6 / GroupBox7, RichEdit2 / RichEdit1; ProgressBar1 / 3.

    // Stored pane sizes: width of "Copy" (Splitter5 / 12), height of the list panel
    // (Splitter6 / 11), height of "Replace" (Splitter7 / 13).
    PaneSplitter* replaceHeightSplitter() const { return m_replaceHeight; }

    std::vector<engine::WorkKind> works() const override;
    ListBox* list(engine::WorkKind work) const override;
    QGroupBox* group(engine::WorkKind work) const override;

private:
    Direction m_direction;
    QGroupBox* m_copyGroup;
    ListBox* m_copyList;
    QGroupBox* m_replaceGroup;
    ListBox* m_replaceList;
    QGroupBox* m_deleteGroup;
    ListBox* m_deleteList;
    PaneSplitter* m_replaceHeight;
};

// The list groups of the job pages are white.
void SetWhiteBackground(QWidget* widget);

// The Schedule page's protocol pane: plain text the user may also type into.
QTextEdit* MakeProtocolPane(const QString& name, QWidget* parent = nullptr);

}  // namespace corvane::gui
