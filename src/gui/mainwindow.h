#pragma once

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

#include "mail/mail_settings.h"
#include "settings/settings.h"
#include "tasks/task.h"
#include "tasks/task_document.h"

class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace corvane::engine {
enum class JobKind;
}

namespace corvane::gui {

class BackupPage;
class Dialogs;
class JobController;
class JobView;
class Mailer;
class PaneSplitter;
class ScheduleController;
class SchedulePage;
class SettingsPage;
class StatusBar;
class TaskEditor;
class TaskPage;
class TransferPage;

// The main window: its six pages and the status bar, wired to the open task (a task document),
// the task editor, the job controller and view, and the schedule controller. It keeps no public
// data: what the others need they ask of it or of those parts.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Every modal dialog of the window goes through `dialogs`, which must outlive the window.
    explicit MainWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    // Runs ShutDown if it has not run yet.
    ~MainWindow() override;

    // The open task: line i of ListBox1 shows entry i; the status bar shows its file's path.
    tasks::TaskDocument& document() { return m_document; }
    const tasks::TaskDocument& document() const { return m_document; }
    // The program folder: the documents folder + "Corvane". Set by StartUp.
    const QString& programFolder() const { return m_programFolder; }
    QString settingsFilePath() const;

    Dialogs& dialogs() const { return m_dialogs; }

    // PageControl1 and its pages, in order: "Task", "Data Backup", "Restore Data",
    // "Data Transfer", "Schedule", "Settings".
    QTabWidget* pageControl() const { return m_pages; }
    TaskPage* taskPage() const { return m_taskPage; }
    // The handlers of the Task page's editor and its guided help.
    TaskEditor* taskEditor() const { return m_taskEditor; }
    BackupPage* backupPage() const { return m_backupPage; }
    BackupPage* restorePage() const { return m_restorePage; }
    TransferPage* transferPage() const { return m_transferPage; }
    SchedulePage* schedulePage() const { return m_schedulePage; }
    SettingsPage* settingsPage() const { return m_settingsPage; }
    StatusBar* statusBar1() const { return m_statusBar; }
    // The scheduler: the schedule list, its timer and its passes.
    ScheduleController* scheduleController() const { return m_scheduler; }
    // The scheduler's timer (Timer1). While it runs, minimizing sends the window to the
    // notification area.
    QTimer* scheduleTimer() const;
    // The notification-area icon (TrayIcon1), hidden at start.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }

    // Shows or hides a page's tab.
    void setPageVisible(QWidget* page, bool visible);
    bool isPageVisible(QWidget* page) const;

    // The splitter whose pane size the settings file keeps under "Splitter<number>" (1..13).
    PaneSplitter* splitter(int number) const;

    // Start-up: program folder, settings, kind, schedule tab, the command-line file.
    void StartUp(const QString& commandLineFile = {});
    // Shows the window for the first time: centred on the desktop at the size StartUp gave
    // it, then maximized if the settings say so.
    void showFirstTime();
    // Shutdown: writes the schedule file and the settings. Runs once; the destructor runs it
    // when nobody did.
    void ShutDown();

    // True once "Exit" (or a termination request) ended the program.
    bool exitRequested() const { return m_exitRequested; }

    // The settings as the controls hold them now, and the reverse.
    settings::Settings CollectSettings() const;
    void ApplySettings(const settings::Settings& settings);
    // Part of the settings that no control shows: the file-type registration mark.
    void setRegistrationDone(bool done) { m_registrationDone = done; }
    const std::string& registryMark() const { return m_registryMark; }

    // The open task as one record: title (Edit1), kind (RadioGroup1), entries.
    tasks::Task currentTask() const;
    // TaskKind: the item index of RadioGroup1; 0 is a Data Backup, anything else a transfer.
    int TaskKind() const;

    // Reads a definition file into the open task, the title, the kind and the task list, and
    // makes it the task's file. On failure the part read before the faulty line stays as a
    // new, modified task without a file whose every list line has its entry;
    // the error is shown in an error box, or handed to `error` when that is given.
    bool OpenTaskFile(const QString& path, QString* error = nullptr);
    // Makes a task read from the file at `path` the open task, as OpenTaskFile does.
    void ShowTask(const QString& path, const tasks::Task& task);
    // Writes the open task to the path. On failure the error is handed to `error`.
    bool WriteTaskFile(const QString& path, QString* error = nullptr);
    // Rebuilds ListBox1 from the task's entries and applies the kind to the groups and job tabs.
    void ShowTaskList();
    // Empties the job pages' lists and protocol panes and the job's status fields.
    void ClearJobPages();

    // MailSettings: the mail settings as the "e-Mail" sheet holds them now, saved or not.
    mail::MailAccount MailSettings() const;
    // How a notification that could not be sent is reported: by the warning box, or (in an
    // unattended pass, where nobody answers a box) by a protocol line in RichEdit4.
    enum class MailFailure { WarningBox, ProtocolLine };
    // SendNotification: mails RichEdit4's lines, top line first, on the mailer's thread; the
    // window goes on at once. When the mail went out, those lines leave RichEdit4 (lines
    // written above them meanwhile stay); when it failed, they stay for the next mail.
    // notificationFinished follows either way, after `then` when one is given.
    void SendNotification(MailFailure onFailure = MailFailure::WarningBox,
                          std::function<void(bool sent)> then = {});
    Mailer* mailer() const { return m_mailer; }

public slots:
    // The kind (RadioGroup1) changed: the option groups and the job tabs follow it; the task
    // counts as changed.
    void onKindChanged();
    // "Save as..."; true when the task was saved. Another file of the chosen name is replaced
    // only when the user confirms it.
    bool onSaveTaskAs();
    // Before New, opening another task file, closing and "Exit": a task with entries and
    // unsaved changes is offered for saving (Save, Discard, Cancel). True when the action may
    // go on: the task was saved, or the user discarded the changes.
    bool MayLeaveTask();
    void onNewTask();
    // "Exit": offers to save a changed task as closing does, then ends the program at once
    // (EndProgram).
    void onExit();
    // Ends the program without a question; closeEvent does not run, ShutDown does. A request
    // to end from the system comes here.
    void EndProgram();
    // The window was minimized: with the scheduler's timer running it leaves the screen and
    // the taskbar for the notification area (where the platform has one).
    void onMinimized();
    // A click on the notification-area icon brings the window back maximized.
    void onTrayIconClicked();
    // Leaving the "Data Backup" page hides "Start Backup".
    void onLeftBackupPage();
    // "Test" on the Settings page: a test mail with the current mail settings.
    void onSendTestMail();
    // "About" on the Settings page: a new About box, its figures measured now, shown modally.
    void onAbout();
    // "Print" on the Task page: the title, the task's file and its list lines as protocol
    // lines, each written on top of the ones before it, printed from a document of their own.
    void onPrintTaskList();
    // A click in the task files list (ShellListView1) opens the selected file: "Save as..." first
    // for a changed task with entries, then the file is loaded, a job the window holds is
    // stopped and the job pages are cleared (the Schedule page's protocol keeps its lines).
    void onTaskFileClicked();

signals:
    // A notification mail went out (`sent`) or failed for `reason`; its result is handled.
    void notificationFinished(bool sent, const QString& reason);

public:
    // Registers the definition-file type for this program file; a success is remembered and
    // makes the shutdown write the settings' mark, so later starts do not register again.
    void RegisterFileType();

    // The job pages. A job (a collection, an execution, a stop, a scheduled pass) runs on the
    // job controller's worker thread, one at a time; while one runs, no other starts and the
    // "Collect Files" buttons are disabled. The handlers return whether they started a job.
    JobController* jobController() const { return m_jobs; }
    bool jobRunning() const;
public slots:
    // "Collect Files" on "Data Backup", "Restore Data" and "Data Transfer".
    bool onCollectBackup();
    bool onCollectRestore();
    bool onCollectTransfer();
    // The Start buttons; backup and restore ask first when files would be overwritten or
    // deleted. After the execution the job pages come to rest.
    bool onStartBackup();
    bool onStartRestore();
    bool onStartTransfer();
    // The three Stop buttons: the view comes to rest at once; a running job ends at its next
    // check point, and its lists are emptied on the worker.
    void onStopJob();
    // The job pages at rest, by the task's kind. (The engine's work lists are the worker's; the
    // jobs reset them.)
    void ResetJobPages();
    // "Save Protocol" (ToolButton2, 11, 15) and "Print Protocol" (ToolButton3, 12, 16).
    void onSaveProtocol(engine::JobKind page);
    void onPrintProtocol(engine::JobKind page);

protected:
    // Closing the window: refused while the scheduler runs; a running job is stopped first.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildPages();
    void ConnectTaskFilesBrowser();
    void ReadSettingsFile();
    void ShowTask(const tasks::Task& task, bool kindRead);

    Dialogs& m_dialogs;
    tasks::TaskDocument m_document;
    QString m_programFolder;
    QTabWidget* m_pages = nullptr;
    TaskPage* m_taskPage = nullptr;
    TaskEditor* m_taskEditor = nullptr;
    BackupPage* m_backupPage = nullptr;
    BackupPage* m_restorePage = nullptr;
    TransferPage* m_transferPage = nullptr;
    SchedulePage* m_schedulePage = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    StatusBar* m_statusBar = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    Mailer* m_mailer = nullptr;
    QWidget* m_currentPage = nullptr;
    std::array<PaneSplitter*, 13> m_splitters{};
    QString m_saveFolder;  // the folder the "Save as..." dialog opens in
    std::string m_registryMark = "0";
    bool m_registrationDone = false;
    bool m_exitRequested = false;
    bool m_destroyed = false;

    ScheduleController* m_scheduler = nullptr;

    void ConnectJobPages();
    void JobFinished();
    bool CollectFiles(engine::JobKind page);
    bool StartJob(engine::JobKind page);
    JobController* m_jobs = nullptr;
    std::unique_ptr<JobView> m_jobView;
    // The window was closed while a job ran: it closes when the worker has returned.
    bool m_closeAfterJob = false;
};

}  // namespace corvane::gui
