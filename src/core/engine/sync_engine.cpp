#include "engine/sync_engine.h"

#include "platform/fileops.h"
#include "platform/paths.h"
#include "protocol/protocol_line.h"

namespace corvane::engine {

void SyncEngine::Write(Page page, std::string_view text) {
    m_observer.ProtocolLine(page, protocol::FormatLine(text));
}

void SyncEngine::WriteFailure(Page page, std::string_view text) {
    Write(page, text);
    m_failed = true;
    ++m_report.failures;
    m_observer.Failure(page);
}

void SyncEngine::SetBar(Page page, std::int64_t position, std::int64_t maximum) {
    Bar& bar = m_bars[static_cast<size_t>(page) - 1];
    if (bar.position == position && bar.maximum == maximum) return;
    bar = {position, maximum};
    m_observer.Progress(page, position, maximum);
}

void SyncEngine::SetBarPosition(Page page, std::int64_t position) {
    SetBar(page, position, m_bars[static_cast<size_t>(page) - 1].maximum);
}

void SyncEngine::ClearPanels() {
    for (int panel = 1; panel <= 5; ++panel) m_observer.StatusPanel(panel, {});
}

void SyncEngine::UpdateSpeed(const platform::LocalDateTime& start, std::int64_t megabytesDone,
                             SpeedFormat format) {
    const auto texts = SpeedFigures(ElapsedSeconds(start, platform::LocalNow()), megabytesDone,
                                    m_state.CopySourceSize, format);
    if (!texts) return;
    m_observer.StatusPanel(4, texts->speed);
    m_observer.StatusPanel(5, texts->timeLeft);
}

void SyncEngine::Touch(std::string_view targetFolder) {
    m_touched.insert(platform::PathKey(targetFolder));
}

// The target folders that the execution created or changed get the times and permissions of
// their source folders, so that a mirror matches its source in its folders too; a mirror's
// (`everyPair`) also those that an earlier run left otherwise, killed after it filled them.
// Best effort: a folder that refuses is left as it is, without a line.
void SyncEngine::FinishFolders(bool everyPair) {
    if (everyPair || !m_touched.empty()) {
        for (size_t i = 0; i < m_state.folderPairs.Count(); ++i) {
            const std::string target = m_state.folderPairs.To(i);
            if (!everyPair && !m_touched.count(platform::PathKey(target))) continue;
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

void SyncEngine::SkipDeletions() {
    m_state.TargetDeleteFileList.Compact();
    m_report.deletionsHeldBack += static_cast<std::int64_t>(m_state.TargetDeleteFileList.Count());
    m_state.TargetDeleteFileList.Clear();
    m_state.TargetDeleteDirList.Clear();
}

void SyncEngine::EndJob() {
    m_observer.JobStopped();
    m_state.ClearCollectionLists();
    ResetJobView();
}

void SyncEngine::StopBackupClick() {
    m_state.fullstop.store(true);
    EndJob();
}

void SyncEngine::ResetJobView() {
    m_state.ClearAllLists();
    m_touched.clear();
    m_bars[static_cast<size_t>(Page::Backup) - 1].position = 0;
    m_bars[static_cast<size_t>(Page::Restore) - 1].position = 0;
    m_observer.ViewReset();
}

RunResult SyncEngine::Stopped(Page page) {
    // What the job changed before the stop is left in step, folder times included.
    FinishFolders();
    EndJob();
    m_observer.JobEnded(page, JobEnd::Stopped);
    return {JobEnd::Stopped, m_failed};
}

}  // namespace corvane::engine
