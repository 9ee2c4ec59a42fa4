#pragma once

#include "mail/mail_settings.h"
#include "platform/clock.h"
#include "scheduler/schedule_list.h"
#include "settings/settings.h"
#include "tasks/task.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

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
class ScheduledRun;
class SchedulePage;
class SettingsPage;
class StatusBar;
class TaskEditor;
class TaskPage;
class TransferPage;

// The main window: it holds the whole state of the running program, its six pages and the
// status bar. Its handlers bear the names of the controls and events they serve.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Every modal dialog of the window goes through `dialogs`, which must outlive the window.
    explicit MainWindow(Dialogs& dialogs, QWidget* parent = nullptr);
    // Runs FormDestroy if it has not run yet.
    ~MainWindow() override;

    // The open task's entries; line i of ListBox1 shows entry i.
    tasks::Entries sequence;
    // The open task has changes that are not saved.
    bool modified = false;
    // Closing the window is refused (set while the scheduler is started).
    bool exit_disabled = false;

    // The program folder: the documents folder + "Corvane". Set by FormCreate.
    const QString& myfolder() const { return m_myfolder; }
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
    // The scheduler's timer (Timer1): created stopped; the scheduler connects and starts it.
    // While it runs, minimizing sends the window to the notification area.
    QTimer* timer1() const { return m_timer1; }
    // The notification-area icon (TrayIcon1), hidden at start.
    QSystemTrayIcon* trayIcon1() const { return m_trayIcon; }

    // Shows or hides a page's tab.
    void setPageVisible(QWidget* page, bool visible);
    bool isPageVisible(QWidget* page) const;

    // The splitter whose pane size the settings file keeps under "Splitter<number>" (1..13).
    PaneSplitter* splitter(int number) const;

    // Start-up: program folder, settings, kind, schedule tab, the command-line file.
    void FormCreate(const QString& commandLineFile = {});
    // Shows the window for the first time: centred on the desktop at the size FormCreate gave
    // it, then maximized if the settings say so.
    void showFirstTime();
    // Shutdown: writes the schedule file and the settings. Runs once; the destructor runs it
    // when nobody did.
    void FormDestroy();

    // True once "Exit" (or a termination request) ended the program.
    bool exitRequested() const { return m_exitRequested; }

    // The settings as the controls hold them now, and the reverse.
    settings::Settings CollectSettings() const;
    void ApplySettings(const settings::Settings& settings);
    // Part of the settings that no control shows: the file-type registration mark.
    void setRegistrationDone(bool done) { m_registrationDone = done; }
    const std::string& registryMark() const { return m_registryMark; }

    // The open task as one record: title (Edit1), kind (RadioGroup1), entries (sequence).
    tasks::Task currentTask() const;
    // TaskKind: the item index of RadioGroup1; 0 is a Data Backup, anything else a transfer.
    int TaskKind() const;

    // Reads a definition file into sequence, the title, the kind and the task list, and puts
    // its path into status panel 0. On failure the part read before the faulty line stays as a
    // new, modified task without a file (panel 0 empty) whose every list line has its entry;
    // the error is shown in an error box, or handed to `error` when that is given.
    bool LoadDefinitionFile(const QString& path, QString* error = nullptr);
    // Makes a task read from the file at `path` the open task, as LoadDefinitionFile does.
    void ShowTask(const QString& path, const tasks::Task& task);
    // Writes the open task to the path. On failure the error is handed to `error`.
    bool SaveDefinitionFile(const QString& path, QString* error = nullptr);
    // Rebuilds ListBox1 from sequence and applies the kind to the groups and job tabs.
    void ShowTaskList();
    // Empties the job pages' lists and protocol panes and status panels 1 to 5.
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

    // The schedule list as ListBox10 shows it, line for line.
    const scheduler::ScheduleList& scheduleList() const { return m_schedule; }
    QString scheduleFilePath() const;
    // The scheduler's state: stopped (at start, after Stop), armed (Timer1 runs), in a pass,
    // or ended (a pass found an empty list: the timer stays off until Stop).
    enum class SchedulerState { Stopped, Armed, InPass, Ended };
    SchedulerState schedulerState() const { return m_schedulerState; }
    // The scheduler is started: closing the window is refused, and the ends of the jobs of a
    // pass leave `exit_disabled` set.
    bool schedulerRunning() const {
        return m_schedulerState == SchedulerState::Armed ||
               m_schedulerState == SchedulerState::InPass;
    }
    // After the last file of a pass: the job pages emptied and at rest, the loaded task
    // unchanged.
    void ResetAfterPass();
    // The local time that Timer1Timer goes by (tests set a clock of their own).
    void setClock(std::function<platform::LocalDateTime()> clock) { m_clock = std::move(clock); }

public slots:
    void RadioGroup1Click();
    // "Save as..."; true when the task was saved. Another file of the chosen name is replaced
    // only when the user confirms it.
    bool SaveTaskButtonClick();
    // Before New, opening another task file, closing and "Exit": a task with entries and
    // unsaved changes is offered for saving (Save, Discard, Cancel). True when the action may
    // go on: the task was saved, or the user discarded the changes.
    bool MayLeaveTask();
    void NewTaskButtonClick();
    // "Exit": offers to save a changed task as closing does, then ends the program at once
    // (EndProgram).
    void ToolButton7Click();
    // Ends the program without a question; FormClose does not run, FormDestroy does. A request
    // to end from the system comes here.
    void EndProgram();
    // The window was minimized: with the scheduler's timer running it leaves the screen and
    // the taskbar for the notification area (where the platform has one).
    void ApplicationEvents1Minimize();
    // A click on the notification-area icon brings the window back maximized.
    void TrayIcon1Click();
    // Leaving the "Data Backup" page hides "Start Backup".
    void TabSheet2Exit();
    // "Test" on the Settings page: a test mail with the current mail settings.
    void ToolButton6Click();
    // "About" on the Settings page: a new About box, its figures measured now, shown modally.
    void ToolButton27Click();
    // "Print" on the Task page: the title, the task's file and its list lines, each a protocol
    // line written on top of the Schedule page's protocol pane, printed from there; the pane is
    // emptied after.
    void ToolButton9Click();
    // A click in the task files list (ShellListView1) opens the selected file: "Save as..." first
    // for a changed task with entries, then the file is loaded, a job the window holds is
    // stopped and the job pages are cleared (the Schedule page's protocol keeps its lines).
    void ShellListView1Click();

    // "Schedule" on the Task page: puts the open task's file on the schedule list.
    void ScheduleClick();
    // "Remove" on the Schedule page: takes the selected file off the list.
    void ToolButton25Click();
    // "Start" and "Stop" on the Schedule page: arm and disarm Timer1.
    void ToolButton17Click();
    void ToolButton19Click();
    // Timer1's tick: a pass over the schedule list when the time matches the timing settings.
    void Timer1Timer();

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
    bool BackupFilesClick();
    bool RestoreFilesClick();
    bool TransferFilesClick();
    // The Start buttons; backup and restore ask first when files would be overwritten or
    // deleted. After the execution the view comes to rest (ResetJobView).
    bool StartBackupClick();
    bool StartRestoreClick();
    bool StartTransferClick();
    // The three Stop buttons: the view comes to rest at once; a running job ends at its next
    // check point, and its lists are emptied on the worker (EndJob).
    void StopBackupClick();
    // ResetJobView's effects on the window: the job pages at rest, by the task's kind. (The
    // engine's work lists are the worker's; the jobs reset them.)
    void ResetJobView();
    // "Save Protocol" (ToolButton2, 11, 15) and "Print Protocol" (ToolButton3, 12, 16).
    void SaveProtocolClick(engine::JobKind page);
    void PrintProtocolClick(engine::JobKind page);

protected:
    // FormClose.
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildPages();
    void ConnectTaskFilesBrowser();
    void ReadSettingsFile();
    void ShowTask(const tasks::Task& task, bool kindRead);
    void ConnectSchedulePage();
    void ReadScheduleFile();
    void WriteScheduleFile();
    void BeginPass();
    void SchedulerJobFinished();

    Dialogs& m_dialogs;
    QString m_myfolder;
    QTabWidget* m_pages = nullptr;
    TaskPage* m_taskPage = nullptr;
    TaskEditor* m_taskEditor = nullptr;
    BackupPage* m_backupPage = nullptr;
    BackupPage* m_restorePage = nullptr;
    TransferPage* m_transferPage = nullptr;
    SchedulePage* m_schedulePage = nullptr;
    SettingsPage* m_settingsPage = nullptr;
    StatusBar* m_statusBar = nullptr;
    QTimer* m_timer1 = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    Mailer* m_mailer = nullptr;
    QWidget* m_currentPage = nullptr;
    std::array<PaneSplitter*, 13> m_splitters{};
    QString m_saveFolder;  // the folder the "Save as..." dialog opens in
    std::string m_registryMark = "0";
    bool m_registrationDone = false;
    bool m_exitRequested = false;
    bool m_destroyed = false;

    scheduler::ScheduleList m_schedule;
    // The schedule file could not be read at start: it is not overwritten at the end.
    bool m_keepScheduleFile = false;
    SchedulerState m_schedulerState = SchedulerState::Stopped;
    // The pass on the worker; kept until the controller has finished it.
    std::unique_ptr<ScheduledRun> m_run;
    // A tick started a pass while a job of the job pages was running: it follows that job.
    bool m_passWaiting = false;
    std::function<platform::LocalDateTime()> m_clock = platform::LocalNow;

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
