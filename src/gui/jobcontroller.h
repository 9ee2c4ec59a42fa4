#pragma once

#include "engine/sync_engine.h"
#include "gui/jobevents.h"
#include "scheduler/job_runner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::gui {

// Runs the window's jobs: one engine for the window's life, one worker thread, one job at a
// time. A job is a function that the worker calls with the engine; what the engine reports on
// the way reaches the window in batches, through the sink, in the order it was reported.
//
// The controller is also the scheduler's job runner: a scheduled pass started with Start()
// runs on the worker and calls Collect() and Run() there.
class JobController : public QObject, public scheduler::ScheduledJobRunner {
    Q_OBJECT
public:
    using Job = std::function<JobSummary(engine::SyncEngine&)>;

    // The window sees the job's events at most this often: ten frames a second show a job
    // smoothly, and each frame costs the job the window's drawing. The end of a job is shown
    // at once.
    static constexpr int kFlushIntervalMs = 100;

    explicit JobController(QObject* parent = nullptr);
    // A running job is asked to stop; the destructor waits until the worker has returned.
    ~JobController() override;

    // Where the job's events go, on the window's thread.
    void setSink(std::function<void(JobEvent&)> sink) { m_sink = std::move(sink); }

    // From Start() until the window has received the job's last event.
    bool busy() const { return m_busy; }
    // Hands `job` to the worker; false, and nothing happens, while another job runs.
    bool Start(Job job);
    // The Stop buttons: the running job ends at its next check point; a job that had passed its
    // last check already is followed by a cancel that empties its lists.
    void StopJob();
    // How the last job ended (valid once busy() is false).
    const JobSummary& lastSummary() const { return m_summary; }

    // Worker thread: queues window work behind the events that the job reported so far.
    void PostToWindow(std::function<void()> call);
    // Worker thread: reports like the engine does (the job lists, the protocol).
    engine::JobObserver& observer() { return m_queue; }
    // Tests: watch the engine's calls on the worker thread, before they are queued.
    void setTap(engine::JobObserver* tap) { m_queue.setTap(tap); }

    // Worker thread: the one runner of the window's jobs (the job pages' and the scheduler's).
    scheduler::JobRunner& runner() { return m_runner; }

    // The scheduler's jobs: the runner's, shown on the job pages as the scheduler runs them.
    // Collect and Run are called on the worker thread, inside a job started with Start();
    // RequestStop on any thread.
    scheduler::CollectionResult Collect(const tasks::Task& task) override;
    void Run(const scheduler::RunOptions& options) override;
    void RequestStop() override { m_runner.RequestStop(); }

    // The summary of a job that ended as `end`, taken from the engine's figures (worker).
    static JobSummary Summarize(const engine::SyncEngine& engine, engine::JobEnd end,
                                bool failed = false);

signals:
    void busyChanged(bool busy);
    // The worker has returned and the window has applied every event of the job.
    void finished();

private:
    void Wake();
    void Flush();
    void WorkerLoop();

    JobEventQueue m_queue;
    engine::SyncEngine m_engine;
    scheduler::JobRunner m_runner;
    std::function<void(JobEvent&)> m_sink;
    QTimer m_flushTimer;
    QElapsedTimer m_sinceFlush;
    bool m_flushing = false;
    bool m_busy = false;
    bool m_stopPending = false;
    JobSummary m_summary;

    std::mutex m_mutex;
    std::condition_variable m_wakeWorker;
    Job m_job;
    bool m_quit = false;
    std::thread m_worker;
};

}  // namespace corvane::gui
