#include "scheduler/engine_job_runner.h"

namespace corvane::scheduler {

CollectionResult EngineJobRunner::Collect(const tasks::Task& task) {
    m_backup = tasks::IsBackup(task.kind);
    const engine::JobEnd end =
        m_backup ? m_engine.CollectBackup(task) : m_engine.CollectTransfer(task);
    const engine::JobState& state = m_engine.state();
    CollectionResult result;
    switch (end) {
        case engine::JobEnd::WorkFound:
            result.end = CollectionEnd::WorkFound;
            break;
        case engine::JobEnd::Stopped:
            result.end = CollectionEnd::Stopped;
            break;
        default:
            result.end = CollectionEnd::NothingToDo;
            break;
    }
    if (m_backup) {
        result.filenewer = state.filenewer;
        result.filesToDelete = static_cast<std::int64_t>(state.TargetDeleteFileList.Count());
        result.targetFiles = state.TargetFiles;
        result.emptyReadFolders = state.emptyReadFolders;
    }
    return result;
}

void EngineJobRunner::Run(const RunOptions& options) {
    engine::JobState& state = m_engine.state();
    if (options.skipDeletions) m_engine.SkipDeletions();
    // An execution starts with the stop flag clear, as after the Start buttons; a stop that
    // came in meanwhile is set again so that it is not lost.
    state.fullstop.store(false);
    if (m_stop.load()) m_engine.RequestStop();
    if (m_backup)
        m_engine.RunBackup();
    else
        m_engine.RunTransfer();
}

void EngineJobRunner::RequestStop() {
    m_stop.store(true);
    m_engine.RequestStop();
}

}  // namespace corvane::scheduler
