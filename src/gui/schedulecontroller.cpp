#include "gui/schedulecontroller.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/convert.h"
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

namespace corvane::gui {
namespace {

scheduler::TimerMode ChosenMode(const SchedulePage& page) {
    return page.dailyButton()->isChecked()    ? scheduler::TimerMode::Daily
           : page.weeklyButton()->isChecked() ? scheduler::TimerMode::Weekly
                                              : scheduler::TimerMode::Interval;
}

}  // namespace

ScheduleController::ScheduleController(MainWindow& window, JobController& jobs)
    : QObject(&window), m_window(window), m_jobs(jobs), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("Timer1"));
    SchedulePage* page = window.schedulePage();
    connect(window.taskPage()->scheduleButton(), &QToolButton::clicked, this,
            &ScheduleController::onScheduleOpenTask);
    connect(page->removeButton(), &QToolButton::clicked, this,
            &ScheduleController::onRemoveSelected);
    connect(page->startButton(), &QToolButton::clicked, this, &ScheduleController::onStart);
    connect(page->stopButton(), &QToolButton::clicked, this, &ScheduleController::onStop);
    connect(m_timer, &QTimer::timeout, this, &ScheduleController::onScheduleTimer);
    connect(&jobs, &JobController::finished, this, &ScheduleController::JobFinished);
}

ScheduleController::~ScheduleController() = default;

QString ScheduleController::filePath() const {
    return FromUtf8(
        platform::JoinPath(ToUtf8(m_window.programFolder()), scheduler::kScheduleFileName));
}

void ScheduleController::ReadFile() {
    QListWidget* list = m_window.schedulePage()->scheduleList();
    list->clear();
    try {
        m_list = scheduler::ReadScheduleFile(ToUtf8(filePath()));
    } catch (const platform::FileError& e) {
        // Writing the empty list at the end would destroy a schedule that is only unreadable
        // for now (a permission, a disk that is not there yet).
        m_list = {};
        m_keepFile = true;
        if (!m_window.exitRequested()) m_window.dialogs().error(&m_window, FromUtf8(e.what()));
    }
    for (const auto& path : m_list.paths()) list->addItem(FromUtf8(path));
}

void ScheduleController::WriteFile() {
    if (m_keepFile) return;
    try {
        scheduler::WriteScheduleFile(ToUtf8(filePath()), m_list);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void ScheduleController::StopPass() {
    if (m_run) m_run->RequestStop();
}

void ScheduleController::onScheduleOpenTask() {
    const std::string path = m_window.document().path();
    const bool listed = m_list.IndexOf(path) >= 0;
    const int index = m_list.Add(path);
    if (index < 0) return;
    SchedulePage* page = m_window.schedulePage();
    if (!listed) page->scheduleList()->insertItem(index, FromUtf8(path));
    m_window.setPageVisible(page, true);
}

void ScheduleController::onRemoveSelected() {
    SchedulePage* page = m_window.schedulePage();
    QListWidget* list = page->scheduleList();
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        const int row = list->row(selected.first());
        m_list.RemoveAt(static_cast<size_t>(row));
        delete list->takeItem(row);
    }
    if (list->count() == 0) {
        m_window.setPageVisible(page, false);
        m_window.pageControl()->setCurrentWidget(m_window.taskPage());
    }
}

void ScheduleController::NotifyWithLine(const QString& line) {
    if (!m_window.settingsPage()->notificationsBox()->isChecked()) return;
    QTextEdit* protocol = m_window.schedulePage()->protocol();
    protocol->clear();
    WriteProtocol(protocol, line);
    m_window.SendNotification();
    protocol->clear();
}

void ScheduleController::onStart() {
    SchedulePage* page = m_window.schedulePage();
    page->protocol()->clear();
    m_timer->setInterval(
        scheduler::TimerPeriod(ChosenMode(*page), page->intervalMinutes()->value()));
    m_timer->start();
    m_state = State::Armed;
    page->startButton()->setEnabled(false);
    page->stopButton()->setEnabled(true);
    NotifyWithLine(QStringLiteral("Scheduled tasks started"));
}

void ScheduleController::onStop() {
    SchedulePage* page = m_window.schedulePage();
    NotifyWithLine(QStringLiteral("Scheduled tasks stopped"));
    m_timer->stop();
    m_state = State::Stopped;
    m_passWaiting = false;
    // The pass ends with the job in hand; the window is reset when the worker has returned.
    StopPass();
    page->startButton()->setEnabled(true);
    page->stopButton()->setEnabled(false);
}

void ScheduleController::onScheduleTimer() {
    if (m_state != State::Armed) return;
    const SchedulePage* page = m_window.schedulePage();
    scheduler::Timing timing;
    timing.mode = ChosenMode(*page);
    timing.dailyHour = page->dailyHour()->value();
    timing.weeklyHour = page->weeklyHour()->value();
    timing.weekdayIndex = page->weekdayIndex();
    if (!scheduler::TickStartsPass(timing, m_clock())) return;

    // Passes never overlap, and a pass never runs beside a job of the job pages: one worker
    // runs one job at a time. A pass that a running job holds up follows it.
    m_timer->stop();
    m_state = State::InPass;
    if (m_window.jobRunning()) {
        m_passWaiting = true;
        return;
    }
    BeginPass();
}

void ScheduleController::BeginPass() {
    m_passWaiting = false;
    MainWindow& w = m_window;
    QWidget* const tabs[] = {w.taskPage(), w.backupPage(), w.transferPage(), w.restorePage(),
                             w.settingsPage()};
    for (QWidget* tab : tabs) w.setPageVisible(tab, false);
    MainWindow* window = &m_window;
    ScheduledRun::WindowCalls calls;
    calls.taskLoaded = [window](const QString& path, const tasks::Task& task) {
        window->ShowTask(path, task);
        // The task stands as in its file: nothing of it is unsaved.
        window->document().SetModified(false);
    };
    calls.filesDone = [this] { ResetAfterPass(); };
    m_run = std::make_unique<ScheduledRun>(m_jobs, w.schedulePage()->protocol(), std::move(calls));
    scheduler::PassOptions options;
    options.deletionGuard = w.settingsPage()->deletionGuardBox()->isChecked();
    // A copy of the list: "Remove" during the pass changes the next pass, not this one.
    if (!m_run->Start(m_list.paths(), options)) {
        m_run.reset();
        m_passWaiting = true;
    }
}

void ScheduleController::ResetAfterPass() {
    MainWindow& w = m_window;
    w.ResetJobPages();
    w.ClearJobPages();
    w.backupPage()->startButton()->hide();
    w.restorePage()->startButton()->hide();
    w.transferPage()->startButton()->hide();
    // The task loaded last is the open task, as it stands in its file.
    w.document().SetModified(false);
}

void ScheduleController::JobFinished() {
    if (m_run) {
        const scheduler::PassEnd end = m_run->end();
        m_run.reset();
        // After the user's Stop the scheduler is stopped (or started anew) already.
        if (m_state == State::InPass && !m_passWaiting) {
            if (end == scheduler::PassEnd::Completed) {
                m_state = State::Armed;
                m_timer->start();
                if (m_window.settingsPage()->notificationsBox()->isChecked())
                    m_window.SendNotification(MainWindow::MailFailure::ProtocolLine);
            } else {
                // Nothing was listed: the scheduler ends as after a stop, until the user's Stop.
                m_state = State::Ended;
                m_window.ResetJobPages();
            }
        }
        // A pass that an error ended before its last file left the tabs hidden.
        if (!m_window.isPageVisible(m_window.taskPage())) m_window.ResetJobPages();
    }
    if (m_passWaiting && !m_window.jobRunning()) BeginPass();
}

}  // namespace corvane::gui
