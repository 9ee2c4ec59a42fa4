// The schedule list of the "Schedule" page, its file, and the scheduler: Start, Stop, the tick
// and the pass on the job pages' worker.

#include "gui/convert.h"
#include "gui/backuppage.h"
#include "gui/dialogs.h"
#include "gui/jobcontroller.h"
#include "gui/mainwindow.h"
#include "gui/protocolpane.h"
#include "gui/scheduledrun.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "scheduler/timing.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace corvane::gui {

void MainWindow::ConnectSchedulePage() {
    connect(m_taskPage->scheduleButton(), &QToolButton::clicked, this, &MainWindow::ScheduleClick);
    connect(m_schedulePage->removeButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton25Click);
    connect(m_schedulePage->startButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton17Click);
    connect(m_schedulePage->stopButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton19Click);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::Timer1Timer);
    connect(m_jobs, &JobController::finished, this, &MainWindow::SchedulerJobFinished);
}

QString MainWindow::scheduleFilePath() const {
    return FromUtf8(platform::JoinPath(ToUtf8(m_myfolder), scheduler::kScheduleFileName));
}

void MainWindow::ReadScheduleFile() {
    QListWidget* list = m_schedulePage->scheduleList();
    list->clear();
    try {
        m_schedule = scheduler::ReadScheduleFile(ToUtf8(scheduleFilePath()));
    } catch (const platform::FileError& e) {
        // Writing the empty list at the end would destroy a schedule that is only unreadable
        // for now (a permission, a disk that is not there yet).
        m_schedule = {};
        m_keepScheduleFile = true;
        if (!m_exitRequested) m_dialogs.error(this, FromUtf8(e.what()));
    }
    for (const auto& path : m_schedule.paths()) list->addItem(FromUtf8(path));
}

void MainWindow::WriteScheduleFile() {
    if (m_keepScheduleFile) return;
    try {
        scheduler::WriteScheduleFile(ToUtf8(scheduleFilePath()), m_schedule);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void MainWindow::ScheduleClick() {
    const std::string path = ToUtf8(m_statusBar->panelText(StatusField::TaskFile));
    const bool listed = m_schedule.IndexOf(path) >= 0;
    const int index = m_schedule.Add(path);
    if (index < 0) return;
    if (!listed) m_schedulePage->scheduleList()->insertItem(index, FromUtf8(path));
    setPageVisible(m_schedulePage, true);
}

void MainWindow::ToolButton25Click() {
    QListWidget* list = m_schedulePage->scheduleList();
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        const int row = list->row(selected.first());
        m_schedule.RemoveAt(static_cast<size_t>(row));
        delete list->takeItem(row);
    }
    if (list->count() == 0) {
        setPageVisible(m_schedulePage, false);
        m_pages->setCurrentWidget(m_taskPage);
    }
}

void MainWindow::ToolButton17Click() {
    SchedulePage* page = m_schedulePage;
    exit_disabled = true;
    page->protocol()->clear();
    const auto mode = page->dailyButton()->isChecked()    ? scheduler::TimerMode::Daily
                      : page->weeklyButton()->isChecked() ? scheduler::TimerMode::Weekly
                                                          : scheduler::TimerMode::Interval;
    m_timer1->setInterval(scheduler::TimerPeriod(mode, page->intervalMinutes()->value()));
    m_timer1->start();
    m_schedulerState = SchedulerState::Armed;
    page->startButton()->setEnabled(false);
    page->stopButton()->setEnabled(true);
    if (m_settingsPage->notificationsBox()->isChecked()) {
        page->protocol()->clear();
        WriteProtocol(page->protocol(), QStringLiteral("Scheduled tasks started"));
        SendNotification();
        page->protocol()->clear();
    }
}

void MainWindow::ToolButton19Click() {
    SchedulePage* page = m_schedulePage;
    if (m_settingsPage->notificationsBox()->isChecked()) {
        page->protocol()->clear();
        WriteProtocol(page->protocol(), QStringLiteral("Scheduled tasks stopped"));
        SendNotification();
        page->protocol()->clear();
    }
    m_timer1->stop();
    m_schedulerState = SchedulerState::Stopped;
    m_passWaiting = false;
    // The pass ends with the job in hand; the window is reset when the worker has returned.
    if (m_run) m_run->RequestStop();
    page->startButton()->setEnabled(true);
    page->stopButton()->setEnabled(false);
    exit_disabled = false;
}

void MainWindow::Timer1Timer() {
    if (m_schedulerState != SchedulerState::Armed) return;
    const SchedulePage* page = m_schedulePage;
    scheduler::Timing timing;
    timing.mode = page->dailyButton()->isChecked()    ? scheduler::TimerMode::Daily
                  : page->weeklyButton()->isChecked() ? scheduler::TimerMode::Weekly
                                                      : scheduler::TimerMode::Interval;
    timing.dailyHour = page->dailyHour()->value();
    timing.weeklyHour = page->weeklyHour()->value();
    timing.weekdayIndex = page->weekdayIndex();
    if (!scheduler::TickStartsPass(timing, m_clock())) return;

    // Passes never overlap, and a pass never runs beside a job of the job pages: one worker
    // runs one job at a time. A pass that a running job holds up follows it.
    m_timer1->stop();
    m_schedulerState = SchedulerState::InPass;
    if (jobRunning()) {
        m_passWaiting = true;
        return;
    }
    BeginPass();
}

void MainWindow::BeginPass() {
    m_passWaiting = false;
    QWidget* const tabs[] = {m_taskPage, m_backupPage, m_transferPage, m_restorePage,
                             m_settingsPage};
    for (QWidget* tab : tabs) setPageVisible(tab, false);
    m_run = std::make_unique<ScheduledRun>(*this, *m_jobs);
    scheduler::PassOptions options;
    options.deletionGuard = m_settingsPage->deletionGuardBox()->isChecked();
    // A copy of the list: "Remove" during the pass changes the next pass, not this one.
    if (!m_run->Start(m_schedule.paths(), options)) {
        m_run.reset();
        m_passWaiting = true;
    }
}

void MainWindow::ResetAfterPass() {
    ResetJobView();
    ClearJobPages();
    m_backupPage->startButton()->hide();
    m_restorePage->startButton()->hide();
    m_transferPage->startButton()->hide();
    // The task loaded last is the open task, as it stands in its file.
    modified = false;
}

void MainWindow::SchedulerJobFinished() {
    if (m_run) {
        const scheduler::PassEnd end = m_run->end();
        m_run.reset();
        // After the user's Stop the scheduler is stopped (or started anew) already.
        if (m_schedulerState == SchedulerState::InPass && !m_passWaiting) {
            if (end == scheduler::PassEnd::Completed) {
                m_schedulerState = SchedulerState::Armed;
                m_timer1->start();
                if (m_settingsPage->notificationsBox()->isChecked())
                    SendNotification(MailFailure::ProtocolLine);
            } else {
                // Nothing was listed: the scheduler ends as after a stop, until the user's Stop.
                m_schedulerState = SchedulerState::Ended;
                ResetJobView();
                exit_disabled = false;
            }
        }
        // A pass that an error ended before its last file left the tabs hidden.
        if (!isPageVisible(m_taskPage)) ResetJobView();
    }
    if (m_passWaiting && !jobRunning()) BeginPass();
}

}  // namespace corvane::gui
