/*
 * Runs jobs on the engine and remembers what each collection found. Collect records the job and
 * its counts, and Execute later runs that same job, so a collection has to come before an
 * execution.
 */
#include "scheduler/job_runner.h"

namespace corvane::scheduler {

engine::JobEnd JobRunner::Collect(engine::JobKind job, const tasks::Task& task) {
    m_job = job;
    const engine::JobEnd end = m_engine.Collect(job, task);
    const engine::JobState& state = m_engine.state();
    // Reset first, so that no count from an earlier collection survives into this one.
    m_found = {};
    switch (end) {
        case engine::JobEnd::WorkFound:
            m_found.end = CollectionEnd::WorkFound;
            break;
        case engine::JobEnd::Stopped:
            m_found.end = CollectionEnd::Stopped;
            break;
        default:
            m_found.end = CollectionEnd::NothingToDo;
            break;
    }
    m_found.targetFiles = state.targetFiles;
    // A transfer reports only the target count; its overwrite and delete fields keep their reset
    // values.
    if (job != engine::JobKind::Transfer) {
        m_found.overwritesOrDeletes = state.overwritesOrDeletes;
        m_found.filesToDelete = static_cast<std::int64_t>(state.filesToDelete.Count());
        m_found.emptyReadFolders = state.emptyReadFolders;
    }
    return end;
}

CollectionResult JobRunner::Collect(const tasks::Task& task) {
    Collect(tasks::IsBackup(task.kind) ? engine::JobKind::Backup : engine::JobKind::Transfer, task);
    return m_found;
}

engine::RunResult JobRunner::Execute(const RunOptions& options) {
    // The deletions are dropped on the engine before the run, so the execution never sees them.
    if (options.skipDeletions) SkipDeletions();
    return m_engine.Run(m_job);
}

}  // namespace corvane::scheduler
