#include "gui/jobcontroller.h"

#include <utility>

namespace corvane::gui {

using engine::JobEnd;
using engine::Page;

JobController::JobController(QObject* parent)
    : QObject(parent), m_queue([this] { Wake(); }), m_engine(m_queue) {
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, &JobController::Flush);
    m_worker = std::thread([this] { WorkerLoop(); });
}

JobController::~JobController() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_engine.RequestStop();
    m_wakeWorker.notify_one();
    m_worker.join();
}

bool JobController::Start(Job job) {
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
        Start([](engine::SyncEngine& engine) {
            engine.StopBackupClick();
            return Summarize(engine, JobEnd::Stopped);
        });
        return;
    }
    m_stopPending = true;
    m_engine.RequestStop();
}

void JobController::PostToWindow(std::function<void()> call) {
    JobEvent event;
    event.kind = JobEvent::Kind::Call;
    event.call = std::move(call);
    m_queue.Push(std::move(event));
}

JobSummary JobController::Summarize(const engine::SyncEngine& engine, JobEnd end, bool failed) {
    const engine::JobState& s = engine.state();
    JobSummary summary;
    summary.end = end;
    summary.failed = failed;
    summary.filenewer = s.filenewer;
    summary.DeleteTargetSize = s.DeleteTargetSize;
    summary.filesToDelete = static_cast<std::int64_t>(s.TargetDeleteFileList.Count());
    summary.targetFiles = s.TargetFiles;
    return summary;
}

scheduler::CollectionResult JobController::Collect(const tasks::Task& task) {
    const bool backup = tasks::IsBackup(task.kind);
    m_scheduledPage = backup ? Page::Backup : Page::Transfer;
    scheduler::CollectionResult result;
    {
        // A window that is closing runs no further job of a pass.
        std::lock_guard lock(m_mutex);
        if (m_quit) {
            result.end = scheduler::CollectionEnd::Stopped;
            return result;
        }
    }
    if (!backup || !task.entries.empty()) {
        JobEvent started;
        started.kind = JobEvent::Kind::CollectionStarted;
        started.page = m_scheduledPage;
        started.scheduled = true;
        m_queue.Push(std::move(started));
    }
    const JobEnd end = backup ? m_engine.CollectBackup(task) : m_engine.CollectTransfer(task);
    result.end = end == JobEnd::WorkFound ? scheduler::CollectionEnd::WorkFound
                 : end == JobEnd::Stopped ? scheduler::CollectionEnd::Stopped
                                          : scheduler::CollectionEnd::NothingToDo;
    const engine::JobState& s = m_engine.state();
    result.filenewer = backup && s.filenewer;
    result.filesToDelete = backup ? static_cast<std::int64_t>(s.TargetDeleteFileList.Count()) : 0;
    result.targetFiles = s.TargetFiles;
    return result;
}

void JobController::Run(const scheduler::RunOptions& options) {
    const Page page = m_scheduledPage;
    JobEvent started;
    started.kind = JobEvent::Kind::ExecutionStarted;
    started.page = page;
    started.scheduled = true;
    m_queue.Push(std::move(started));
    if (page == Page::Transfer) {
        m_engine.RunTransfer();
        return;
    }
    if (options.skipDeletions) {
        engine::JobState& s = m_engine.state();
        s.TargetDeleteFileList.Clear();
        s.TargetDeleteDirList.Clear();
        m_queue.ListFilled(page, engine::Box::Delete, {});
    }
    m_engine.RunBackup();
}

void JobController::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wakeWorker.wait(lock, [this] { return m_quit || m_job; });
            if (m_quit) return;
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
                m_engine.EndJob();
            } catch (const std::exception&) {
            }
        }
        m_queue.Push(std::move(done));
    }
}

void JobController::Wake() {
    QMetaObject::invokeMethod(
        this,
        [this] {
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
        m_flushTimer.start(kFlushIntervalMs);
        return;
    }
    m_flushing = true;
    m_flushTimer.stop();
    std::vector<JobEvent> events = m_queue.Take();
    bool ended = false;
    for (JobEvent& event : events) {
        if (event.kind == JobEvent::Kind::Finished) {
            m_summary = std::move(event.summary);
            ended = true;
            continue;
        }
        // After a Stop click, a job that still finds work shows no Start button.
        if (m_stopPending && event.kind == JobEvent::Kind::JobEnded) continue;
        if (m_sink) m_sink(event);
    }
    m_sinceFlush.restart();
    m_flushing = false;
    if (!ended) return;

    if (m_stopPending) {
        m_stopPending = false;
        if (m_summary.end != JobEnd::Stopped) {
            // The job had passed its last check when Stop was clicked: what it left is
            // emptied now, before anything else can start.
            {
                std::lock_guard lock(m_mutex);
                m_job = [](engine::SyncEngine& engine) {
                    engine.StopBackupClick();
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
