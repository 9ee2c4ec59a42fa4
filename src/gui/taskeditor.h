#pragma once

#include <QObject>
#include <QString>

#include "tasks/task_document.h"

namespace corvane::gui {

class GuidedHelp;
class MainWindow;
class TaskPage;

// The task editor of the Task page: the handlers that compose the open task (the window's task
// document) from the kind and option groups, the two folder trees, the entry
// buttons and the task list. The window owns it; it owns the guided help.
class TaskEditor : public QObject {
    Q_OBJECT
public:
    explicit TaskEditor(MainWindow& window);

    GuidedHelp* help() const { return m_help; }

    // The preview line: what "Add" would add now.
    QString PreviewLine() const;
    // The first steps of the kind change onKindChanged: hints away, preview rebuilt.
    void KindChanging();

public slots:
    void onAddEntry();
    void onAddDocuments();
    void onEditEntry();
    void onDeleteEntry();
    void onEntrySelected();
    void onBackupOptionClicked();
    void onTransferOptionClicked();
    void onFolderChanged();
    void onTargetTreeClicked();
    void onAddFolder();
    void onRefreshTrees();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Appends an entry unless its list line is already in the task list; always marks the task
    // modified and rebuilds the list.
    void AddEntry(const QString& source, const QString& target);
    // An entry whose folders are the same or lie one inside the other is never executed: the
    // editor refuses it, with a warning that says why. True when refused.
    bool RefuseOverlap(const QString& source, const QString& target);
    void OptionClick(int option);
    // Shows entry `index` in the trees and its option group, as selecting it does.
    void ShowEntry(int index);
    void SetOptionGroup(int option);
    int SelectedIndex() const;
    void SelectLine(int index);
    void RebuildPreview();

    MainWindow& m_window;
    tasks::TaskDocument& m_document;
    TaskPage& m_page;
    GuidedHelp* m_help;
    bool m_listKey = false;  // a key press in the task list is being handled
};

}  // namespace corvane::gui
