#pragma once

#include "engine/sync_engine.h"
#include "scheduler/scheduled_pass.h"

namespace corvane::scheduler {

// The one runner of a task's jobs on the synchronisation engine: the window (a user's
// collections and executions), a scheduled pass and corvane-run all collect and execute through it,
// on the thread that runs their job. It remembers which job the last collection was, so that the
// execution carries out that job's lists.
class JobRunner final : public ScheduledJobRunner {
public:
    explicit JobRunner(engine::SyncEngine& engine) : m_engine(engine) {}

    engine::SyncEngine& engine() { return m_engine; }
    const engine::SyncEngine& engine() const { return m_engine; }

    // Collects `task` as `job`; found() says what the collection left for the execution.
    engine::JobEnd Collect(engine::JobKind job, const tasks::Task& task);
    const CollectionResult& found() const { return m_found; }
    // The job of the last collection.
    engine::JobKind job() const { return m_job; }

    // Drops the deletions that the last backup or restore collection found (the report counts
    // the files held back).
    void SkipDeletions() { m_engine.SkipDeletions(m_job); }
    // Executes what the last collection found; with `skipDeletions`, everything but the
    // deletions.
    engine::RunResult Execute(const RunOptions& options = {});

    // A scheduled pass's jobs: a backup when tasks::IsBackup(task.kind), else a transfer.
    CollectionResult Collect(const tasks::Task& task) override;
    void Run(const RunOptions& options) override { Execute(options); }
    // Thread-safe: the job in hand ends at its next check point; an execution that has not
    // begun yet stops at its first check.
    void RequestStop() override { m_engine.RequestStop(); }

    // A stop while no job runs: the lists are emptied, the work discarded.
    void Cancel() { m_engine.CancelJob(); }

private:
    engine::SyncEngine& m_engine;
    engine::JobKind m_job = engine::JobKind::Backup;
    CollectionResult m_found;
};

}  // namespace corvane::scheduler
