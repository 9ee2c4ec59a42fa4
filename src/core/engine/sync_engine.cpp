#include "engine/sync_engine.h"

#include "engine/job_texts.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "protocol/protocol_line.h"

namespace corvane::engine {

void SyncEngine::Write(JobKind job, std::string_view text) {
    m_observer.ProtocolLine(job, protocol::FormatLine(text));
}

void SyncEngine::WriteFailure(JobKind job, std::string_view text, std::string_view path,
                              std::string_view reason) {
    Write(job, text);
    m_failed = true;
    ++m_report.failures;
    m_observer.ItemFailed(job, path, reason);
}

void SyncEngine::BeginStep(JobKind job, Step step) {
    m_observer.StepBegun(job, step);
    Write(job, StepBegunText(job, step));
}

void SyncEngine::EndStep(JobKind job, Step step) {
    Write(job, kStepEndedText);
    m_observer.StepEnded(job, step);
}

void SyncEngine::SetBar(JobKind job, std::int64_t position, std::int64_t maximum) {
    Bar& bar = m_bars[static_cast<size_t>(job) - 1];
    if (bar.position == position && bar.maximum == maximum) return;
    bar = {position, maximum};
    m_observer.Progress(job, position, maximum);
}

void SyncEngine::SetBarPosition(JobKind job, std::int64_t position) {
    SetBar(job, position, m_bars[static_cast<size_t>(job) - 1].maximum);
}

void SyncEngine::UpdateSpeed(JobKind job, const platform::LocalDateTime& start,
                             std::int64_t megabytesDone, SpeedFormat format) {
    const auto reading = MeasureSpeed(ElapsedSeconds(start, platform::LocalNow()), megabytesDone,
                                      m_state.megabytesToCarry, format);
    if (reading) m_observer.SpeedMeasured(job, *reading);
}

void SyncEngine::ClearStaleStop() {
    m_state.stopFlag.store(false);
    if (m_stopRequests.load() != m_stopsSeen) m_state.stopFlag.store(true);
}

void SyncEngine::Touch(std::string_view targetFolder) {
    m_touched.insert(platform::PathKey(targetFolder));
}

// The target folders that the execution created or changed get the times and permissions of
// their source folders, so that a mirror matches its source in its folders too; a mirror's
// (`everyPair`) also those that an earlier run left otherwise, killed after it filled them: every
// pair that the walks did not find in step. A folder found in step and left alone since needs
// nothing. Best effort: a folder that refuses is left as it is, without a line.
void SyncEngine::FinishFolders(bool everyPair) {
    if (everyPair || !m_touched.empty()) {
        const std::vector<bool>& inStep = m_state.folderPairsInStep;
        for (size_t i = 0; i < m_state.folderPairs.Count(); ++i) {
            const bool outOfStep = everyPair && (i >= inStep.size() || !inStep[i]);
            // In step and nothing touched (a run with nothing to do): no path is built.
            if (!outOfStep && m_touched.empty()) continue;
            const std::string target = m_state.folderPairs.To(i);
            if (!outOfStep && !m_touched.count(platform::PathKey(target))) continue;
            platform::CopyFolderAttributes(m_state.folderPairs.From(i), target);
        }
    }
    m_touched.clear();
}

std::string_view SyncEngine::RootOf(std::string_view path) const {
    std::string_view root;
    size_t longest = 0;
    for (const std::string& candidate : m_state.writtenRoots) {
        const size_t length = platform::DropTrailingSeparator(candidate).size();
        if ((root.empty() || length > longest) &&
            platform::PathWithin(path, platform::DropTrailingSeparator(candidate))) {
            root = candidate;
            longest = length;
        }
    }
    return root;
}

void SyncEngine::SkipDeletions(JobKind job) {
    m_state.filesToDelete.Compact();
    m_report.deletionsHeldBack += static_cast<std::int64_t>(m_state.filesToDelete.Count());
    m_state.filesToDelete.Clear();
    m_state.foldersToDelete.Clear();
    m_observer.ListContents(job, WorkKind::Delete, TextItems());
}

void SyncEngine::EndStopped() {
    m_observer.JobStopped();
    m_state.ClearCollectionLists();
    DiscardWork();
    ForgetStopRequests();
}

void SyncEngine::CancelJob() {
    m_state.stopFlag.store(true);
    EndStopped();
}

void SyncEngine::DiscardWork() {
    m_state.ClearAllLists();
    m_touched.clear();
    m_bars[static_cast<size_t>(JobKind::Backup) - 1].position = 0;
    m_bars[static_cast<size_t>(JobKind::Restore) - 1].position = 0;
    m_observer.WorkDiscarded();
}

RunResult SyncEngine::Stopped(JobKind job) {
    // What the job changed before the stop is left in step, folder times included.
    FinishFolders();
    EndStopped();
    m_observer.JobEnded(job, JobEnd::Stopped);
    return {JobEnd::Stopped, m_failed};
}

JobEnd SyncEngine::CollectionStopped(JobKind job) {
    EndStopped();
    m_observer.JobEnded(job, JobEnd::Stopped);
    return JobEnd::Stopped;
}

}  // namespace corvane::engine
