/*
 * Handles the open task definition: showing it in the task page, reading and writing its file,
 * keeping the job pages in step with its kind and entries, and guarding unsaved changes.
 * m_document holds the task, its path and its modified flag, and TaskKind reads the kind back from
 * the kind group. ShowTask clears the document, fills title and kind, copies the entries in, then
 * runs onKindChanged and ShowTaskList so pages and list match. MayLeaveTask may call onSaveTaskAs,
 * and onNewTask calls MayLeaveTask first, so leaving a task can end in a save that updates path,
 * folder views and the schedule button.
 */
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/backuppage.h"
#include "gui/schedulepage.h"
#include "gui/taskeditor.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/taskfilesbrowser.h"
#include "gui/widgets.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "tasks/definitionfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace corvane::gui {

// The checked item's index in the kind group is the task kind used throughout this file.
int MainWindow::TaskKind() const { return m_taskPage->kindGroup()->itemIndex(); }

tasks::Task MainWindow::currentTask() const {
    return m_document.task();
}

// With kindRead false the kind group keeps its current choice, as for a file whose kind could not
// be read.
void MainWindow::ShowTask(const tasks::Task& task, bool kindRead) {
    m_document.ClearEntries();
    m_taskPage->titleEdit()->setText(FromUtf8(task.title));
    if (kindRead) m_taskPage->kindGroup()->setItemIndex(task.kind);
    // The document's task is taken as it stands and only the entries come from `task`.
    tasks::Task shown = m_document.task();
    shown.entries = task.entries;
    m_document.SetTask(std::move(shown));
    // onKindChanged stores the kind in the document and marks it modified. Callers that show a
    // task as saved clear the flag themselves.
    onKindChanged();
    ShowTaskList();
}

void MainWindow::ShowTask(const QString& path, const tasks::Task& task) {
    ShowTask(task, true);
    m_document.SetPath(ToUtf8(path));
}

bool MainWindow::OpenTaskFile(const QString& path, QString* error) {
    const tasks::DefinitionRead read = tasks::ReadDefinitionFile(ToUtf8(path));
    // On success the file's path becomes the document's path.
    if (read.ok()) {
        ShowTask(path, read.task);
        return true;
    }
    ShowTask(read.task, read.kindRead);
    // What was read is kept as a new task: proposing the damaged file's path for saving it
    // would overwrite the part that could not be read.
    m_document.SetPath({});
    // Hidden because the schedule list stores task paths, and this task now has none.
    m_taskPage->scheduleButton()->hide();
    m_document.SetModified(true);
    const QString text = FromUtf8(*read.error);
    // With an error pointer the caller reports the text; without one it is shown here.
    if (error)
        *error = text;
    else
        m_dialogs.error(this, text);
    return false;
}

// Only platform::FileError is caught, and the error text is filled only when a pointer is given.
bool MainWindow::WriteTaskFile(const QString& path, QString* error) {
    try {
        tasks::WriteDefinitionFile(ToUtf8(path), currentTask());
        return true;
    } catch (const platform::FileError& e) {
        if (error) *error = FromUtf8(e.what());
        return false;
    }
}

void MainWindow::ShowTaskList() {
    QListWidget* list = m_taskPage->taskList();
    list->clear();
    const int kind = TaskKind();
    const tasks::Entries& entries = m_document.entries();
    for (const auto& entry : entries) list->addItem(FromUtf8(tasks::ListLine(kind, entry)));
    // The kind may change only while the task has no entries. With none, all three job pages are
    // hidden and nothing below runs.
    m_taskPage->kindGroup()->setEnabled(entries.empty());
    if (entries.empty()) {
        setPageVisible(m_backupPage, false);
        setPageVisible(m_restorePage, false);
        setPageVisible(m_transferPage, false);
        return;
    }
    // Backup kinds show the backup and restore pages; the other kinds show the transfer page.
    const bool backup = tasks::IsBackup(kind);
    m_taskPage->backupOptions()->setEnabled(backup);
    m_taskPage->transferOptions()->setEnabled(!backup);
    setPageVisible(m_backupPage, backup);
    setPageVisible(m_restorePage, backup);
    setPageVisible(m_transferPage, !backup);
}

// Shows pages by the new kind, then hides them again when there are no entries, which ends in the
// same page state as ShowTaskList. Every call marks the document modified, including the calls
// from ShowTask and onNewTask.
void MainWindow::onKindChanged() {
    m_document.SetKind(TaskKind());
    m_taskEditor->KindChanging();
    const bool backup = tasks::IsBackup(TaskKind());
    m_taskPage->backupOptions()->setEnabled(backup);
    m_taskPage->transferOptions()->setEnabled(!backup);
    setPageVisible(m_backupPage, backup);
    setPageVisible(m_restorePage, backup);
    setPageVisible(m_transferPage, !backup);
    m_document.SetModified(true);
    const bool empty = m_document.entries().empty();
    m_taskPage->kindGroup()->setEnabled(empty);
    if (empty) {
        setPageVisible(m_backupPage, false);
        setPageVisible(m_restorePage, false);
        setPageVisible(m_transferPage, false);
    }
}

bool MainWindow::onSaveTaskAs() {
    const QString current = FromUtf8(m_document.path());
    // A task without a path starts in the folder open in the files tree; a saved task keeps the
    // last save folder.
    if (current.isEmpty()) m_saveFolder = m_taskPage->taskFilesTree()->path();
    SaveFileRequest request;
    request.title = QStringLiteral("Save Data Mirror Definition");
    request.folder = m_saveFolder;
    request.fileName = current;
    request.filter = QStringLiteral("Corvane Definition|*.cvd");
    request.defaultSuffix = QStringLiteral("cvd");
    QString path = m_dialogs.saveFileName(this, request);
    if (path.isEmpty()) return false;
    // A name without a suffix gets .cvd, so "plan" is saved as "plan.cvd".
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".cvd");

    // The task's own file is replaced without a question; any other file the user may still
    // need. (The suffix is added here, so the dialog cannot ask about the final name itself.)
    const bool ownFile = !current.isEmpty() && platform::PathsEqual(ToUtf8(path), ToUtf8(current));
    // Only a Yes answer goes on to the write.
    if (!ownFile && QFileInfo::exists(path) &&
        m_dialogs.question(this, QStringLiteral("Save Data Mirror Definition"),
                           QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(path))) != QMessageBox::Yes)
        return false;

    // A file that could not be written is reported, and the task stays unsaved.
    QString error;
    if (!WriteTaskFile(path, &error)) {
        m_dialogs.error(this, error);
        return false;
    }
    m_document.SetPath(ToUtf8(path));
    // Both folder views move to the saved file's folder, written with native separators.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    m_taskPage->taskFilesTree()->setPath(folder);
    m_taskPage->taskFilesList()->setFolder(folder);
    m_document.SetModified(false);
    // Shown again since the task now has a path that can be scheduled.
    m_taskPage->scheduleButton()->show();
    return true;
}

bool MainWindow::MayLeaveTask() {
    // A task with no entries is left without a question, even when it is modified.
    if (m_document.entries().empty() || !m_document.modified()) return true;
    const QMessageBox::StandardButton answer = m_dialogs.question(
        this, kApplicationTitle,
        QStringLiteral("The task has changes that are not saved.\n"
                       "Do you want to save them?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // Save returns true only when onSaveTaskAs wrote the file; Cancel returns false.
    if (answer == QMessageBox::Discard) return true;
    // A save dialog that is cancelled keeps the task as well.
    return answer == QMessageBox::Save && onSaveTaskAs();
}

void MainWindow::onNewTask() {
    if (!MayLeaveTask()) return;
    m_document.ClearEntries();
    m_taskPage->titleEdit()->clear();
    // Before the groups change: their handlers must find no selected line.
    m_taskPage->taskList()->clear();
    // Index 0 of each group is the kind and the options of a new task.
    m_taskPage->kindGroup()->setItemIndex(0);
    m_taskPage->backupOptions()->setItemIndex(0);
    m_taskPage->transferOptions()->setItemIndex(0);
    onKindChanged();
    // Cleared after onKindChanged, which marked the new task modified.
    m_document.SetModified(false);
    m_taskPage->scheduleButton()->hide();
    // The schedule page stays visible while its list still holds paths.
    if (m_schedulePage->scheduleList()->count() == 0) setPageVisible(m_schedulePage, false);
    m_document.SetPath({});
    // The next Save As of this pathless task starts in the files tree's folder.
    m_saveFolder = m_taskPage->taskFilesTree()->path();
}

}  // namespace corvane::gui
