#include "engine/job_state.h"

#include <cmath>

namespace corvane::engine {

void JobState::ClearCollectionLists() {
    TargetDeleteDirList.Clear();
    SourceNewDirList.Clear();
    newFolderSources.clear();
    TargetDeleteFileList.Clear();
    TargetReplaceFileList.Clear();
    SourceNewFileList.Clear();
    SourceNewMoveFileList.Clear();
    scannedTargetFolders.clear();
    linkedTargetFolders.clear();
    unreadableTargetFolders.clear();
    targetLinksInTheWay.clear();
    writtenRoots.clear();
    folderPairs.Clear();
}

void JobState::ClearAllLists() {
    ClearCollectionLists();
    HTDFList.Clear();
}

void JobState::ZeroCounters() {
    TargetDirectories = TargetFiles = SourceDirectories = SourceFiles = 0;
    HelpTargetSize = HelpSourceSize = HelpCopySourceSize = HelpReplaceTargetSize =
        HelpDeleteTargetSize = 0;
    emptyReadFolders = 0;
}

std::int64_t Megabytes(double bytes) {
    const double mb = bytes / 1048576.0;
    const double floor = std::floor(mb);
    const double part = mb - floor;
    auto whole = static_cast<std::int64_t>(floor);
    if (part > 0.5 || (part == 0.5 && whole % 2 != 0)) ++whole;
    return whole;
}

}  // namespace corvane::engine
