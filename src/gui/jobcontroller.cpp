/*
 * Runs the window's jobs on one worker thread against one engine, passing what the engine reports
 * to the window in throttled batches. Start() stores a job under the mutex and wakes the worker;
 * the worker runs it, then pushes a Finished event. Each push into the queue calls Wake(), which
 * posts to the window's thread and calls Flush() at most every 100 ms; Flush hands the events to
 * the sink and, once Finished arrives, settles a pending stop and clears busy. m_job and m_quit
 * are shared with the worker under m_mutex; m_busy, m_stopPending and m_summary are touched only
 * on the window's thread.
 */
#include "gui/jobcontroller.h"

#include <utility>

namespace corvane::gui {

using engine::JobEnd;
using engine::JobKind;

JobController::JobController(QObject* parent)
    : QObject(parent), m_queue([this] { Wake(); }), m_engine(m_queue), m_runner(m_engine) {
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &JobController::Flush);
    // The thread starts last, once everything it touches exists.
    m_worker = std::thread([this] { WorkerLoop(); });
}

JobController::~JobController() {
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that the worker's wait predicate sees it.
        m_quit = true;
    }
    // Lets a running job return at its next check point; only then can join() finish.
    m_engine.RequestStop();
    m_wakeWorker.notify_one();
    m_worker.join();
}

bool JobController::Start(Job job) {
    // m_busy is read and written only on the window's thread, so it needs no lock.
    if (m_busy) return false;
    m_busy = true;
    emit busyChanged(true);
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_wakeWorker.notify_one();
    return true;
}

void JobController::StopJob() {
    if (!m_busy) {
        // With no job running, Stop starts a cancel job that empties the runner's lists; going
        // through Start keeps busy and finished consistent.
        Start([this](engine::SyncEngine& engine) {
            m_runner.Cancel();
            return Summarize(engine, JobEnd::Stopped);
        });
        return;
    }
    m_stopPending = true;
    // Flush acts on m_stopPending once the job's Finished event arrives.
    m_engine.RequestStop();
}

void JobController::PostToWindow(std::function<void()> call) {
    JobEvent event;
    event.kind = JobEvent::Kind::Call;
    event.call = std::move(call);
    // Queued like any event, so it comes after every event pushed before it.
    m_queue.Push(std::move(event));
}

JobSummary JobController::Summarize(const engine::SyncEngine& engine, JobEnd end, bool failed) {
    const engine::JobState& s = engine.state();
    JobSummary summary;
    summary.end = end;
    summary.failed = failed;
    summary.overwritesOrDeletes = s.overwritesOrDeletes;
    summary.deleteMegabytes = s.deleteMegabytes;
    summary.filesToDelete = static_cast<std::int64_t>(s.filesToDelete.Count());
    summary.targetFiles = s.targetFiles;
    return summary;
}

scheduler::CollectionResult JobController::Collect(const tasks::Task& task) {
    {
        // A window that is closing runs no further job of a pass.
        std::lock_guard lock(m_mutex);
        // Once the destructor has set m_quit, each further task of a pass ends as stopped before
        // it starts.
        if (m_quit) return {scheduler::CollectionEnd::Stopped};
    }
    const bool backup = tasks::IsBackup(task.kind);
    // A backup with no entries reports no start; a transfer always does.
    if (!backup || !task.entries.empty()) {
        JobEvent started;
        started.kind = JobEvent::Kind::CollectionStarted;
        started.page = backup ? JobKind::Backup : JobKind::Transfer;
        started.scheduled = true;
        m_queue.Push(std::move(started));
    }
    return m_runner.Collect(task);
}

void JobController::Run(const scheduler::RunOptions& options) {
    JobEvent started;
    started.kind = JobEvent::Kind::ExecutionStarted;
    started.page = m_runner.job();
    started.scheduled = true;
    m_queue.Push(std::move(started));
    m_runner.Run(options);
}

void JobController::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wakeups; quit is tested first, so a job still
            // waiting is dropped.
            m_wakeWorker.wait(lock, [this] { return m_quit || m_job; });
            if (m_quit) return;
            // Leaves m_job empty, so each job runs only once.
            job = std::exchange(m_job, nullptr);
        }
        JobEvent done;
        done.kind = JobEvent::Kind::Finished;
        try {
            done.summary = job(m_engine);
        } catch (const std::exception& e) {
            // An error that no step handles ends the job as a stop does; the window shows it.
            done.summary = JobSummary{};
            done.summary.end = JobEnd::Stopped;
            done.summary.error = e.what();
            try {
                // Brings the engine to its stopped state; an error from that is swallowed so that
                // the worker lives on.
                m_engine.EndStopped();
            } catch (const std::exception&) {
            }
        }
        // Pushed after every event of the job, so the window sees them first.
        m_queue.Push(std::move(done));
        // Whoever waits for the job's end need not wait for the next frame.
        QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
    }
}

void JobController::Wake() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Before the first flush the timer is invalid and counts as a full interval, so the
            // first batch shows at once; 30 ms after a flush, the timer is set for 70 ms.
            const qint64 since =
                m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : qint64{kFlushIntervalMs};
            if (since >= kFlushIntervalMs)
                Flush();
            else if (!m_flushTimer.isActive())
                m_flushTimer.start(static_cast<int>(kFlushIntervalMs - since));
        },
        Qt::QueuedConnection);
}

void JobController::Flush() {
    // A modal dialog opened while events are applied must not apply later ones first.
    if (m_flushing) {
        // A nested call retries in one interval instead of taking events ahead of the outer loop.
        m_flushTimer.start(kFlushIntervalMs);
        return;
    }
    m_flushing = true;
    m_flushTimer.stop();
    std::vector<JobEvent> events = m_queue.Take();
    bool ended = false;
    for (JobEvent& event : events) {
        if (event.kind == JobEvent::Kind::Finished) {
            // Finished never reaches the sink; its summary is kept for lastSummary().
            m_summary = std::move(event.summary);
            ended = true;
            continue;
        }
        // After a Stop click, a job that still finds work shows no Start button.
        if (m_stopPending && event.kind == JobEvent::Kind::JobEnded &&
            event.end == JobEnd::WorkFound)
            continue;
        if (m_sink) m_sink(event);
    }
    m_sinceFlush.restart();
    m_flushing = false;
    if (!ended) return;

    if (m_stopPending) {
        m_stopPending = false;
        // busy stays true through the cancel job, and this branch runs only once because
        // m_stopPending is cleared first, so finished is emitted after the cancel's own Finished.
        if (m_summary.end != JobEnd::Stopped) {
            // The job had passed its last check when Stop was clicked: what it left is
            // emptied now, before anything else can start.
            {
                std::lock_guard lock(m_mutex);
                m_job = [this](engine::SyncEngine& engine) {
                    m_runner.Cancel();
                    return Summarize(engine, JobEnd::Stopped);
                };
            }
            m_wakeWorker.notify_one();
            return;
        }
    }
    m_busy = false;
    emit busyChanged(false);
    emit finished();
}

}  // namespace corvane::gui
