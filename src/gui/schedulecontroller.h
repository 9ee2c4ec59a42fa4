#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/clock.h"
#include "scheduler/schedule_list.h"

class QTimer;

namespace corvane::gui {

class JobController;
class MainWindow;
class ScheduledRun;

// The scheduler of the "Schedule" page: the schedule list and its file, the timer (Timer1),
// the scheduler's state, the pass that waits for a job of the job pages and the pass in hand,
// and the mail after a pass. It lives on the window's thread; the pass reports from the worker
// by posting to it.
class ScheduleController : public QObject {
    Q_OBJECT
public:
    // Stopped (at start, after Stop), armed (the timer runs), in a pass, or ended (a pass found
    // an empty list: the timer stays off until Stop).
    enum class State { Stopped, Armed, InPass, Ended };

    ScheduleController(MainWindow& window, JobController& jobs);
    ~ScheduleController() override;

    // The schedule list as ListBox10 shows it, line for line, and its file.
    const scheduler::ScheduleList& list() const { return m_list; }
    QString filePath() const;
    // Reads the list at start; an unreadable file is reported (unless the program is ending)
    // and kept: WriteFile leaves it alone.
    void ReadFile();
    void WriteFile();

    State state() const { return m_state; }
    // The scheduler is started (armed or in a pass).
    bool running() const { return m_state == State::Armed || m_state == State::InPass; }
    // The window may be closed: not while the scheduler is started.
    bool closeAllowed() const { return !running(); }
    // The scheduler's timer: created stopped; Start arms it.
    QTimer* timer() const { return m_timer; }
    // The local time that the tick goes by (tests set a clock of their own).
    void setClock(std::function<platform::LocalDateTime()> clock) { m_clock = std::move(clock); }
    // The program ends: a running pass ends with the file in hand.
    void StopPass();

public slots:
    // "Schedule" on the Task page: puts the open task's file on the list.
    void onScheduleOpenTask();
    // "Remove" on the Schedule page: takes the selected file off the list.
    void onRemoveSelected();
    // "Start" and "Stop" on the Schedule page: arm and disarm the timer.
    void onStart();
    void onStop();
    // The timer's tick: a pass over the list when the time matches the timing settings.
    void onScheduleTimer();

private:
    void BeginPass();
    void JobFinished();
    // After the last file of a pass: the job pages emptied and at rest, the loaded task
    // unchanged.
    void ResetAfterPass();
    // Mails the Schedule page's protocol with a line of its own on top, when mail is on.
    void NotifyWithLine(const QString& line);

    MainWindow& m_window;
    JobController& m_jobs;
    QTimer* m_timer;
    scheduler::ScheduleList m_list;
    // The schedule file could not be read at start: it is not overwritten at the end.
    bool m_keepFile = false;
    State m_state = State::Stopped;
    // The pass on the worker; kept until the job controller has finished it.
    std::unique_ptr<ScheduledRun> m_run;
    // A tick started a pass while a job of the job pages was running: it follows that job.
    bool m_passWaiting = false;
    std::function<platform::LocalDateTime()> m_clock = platform::LocalNow;
};

}  // namespace corvane::gui
