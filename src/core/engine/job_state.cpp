/*
 * Resets a JobState between collections and runs, and turns byte sums into whole megabytes.
 * ClearCollectionLists empties the work lists and walk sets but keeps undeletableFiles, which
 * ClearAllLists also empties. ZeroCounters resets counts and byte sums but leaves the megabyte
 * figures alone.
 */
#include "engine/job_state.h"

#include <cmath>

namespace corvane::engine {

void JobState::ClearCollectionLists() {
    foldersToDelete.Clear();
    foldersToCreate.Clear();
    newFolderSources.clear();
    filesToDelete.Clear();
    filesToReplace.Clear();
    filesToCopy.Clear();
    filesToMove.Clear();
    scannedTargetFolders.clear();
    linkedTargetFolders.clear();
    unreadableTargetFolders.clear();
    targetLinksInTheWay.clear();
    writtenRoots.clear();
    folderPairs.Clear();
    folderPairsInStep.clear();
}

void JobState::ClearAllLists() {
    ClearCollectionLists();
    undeletableFiles.Clear();
}

void JobState::ZeroCounters() {
    targetFolders = targetFiles = sourceFolders = sourceFiles = 0;
    targetBytes = sourceBytes = copyBytes = replaceBytes = deleteBytes = 0;
    emptyReadFolders = 0;
}

std::int64_t Megabytes(double bytes) {
    const double mb = bytes / 1048576.0;
    const double floor = std::floor(mb);
    const double part = mb - floor;
    auto whole = static_cast<std::int64_t>(floor);
    // Halves round to the even neighbour: 2.5 MB stays 2 (whole is even), while 3.5 MB becomes 4.
    if (part > 0.5 || (part == 0.5 && whole % 2 != 0)) ++whole;
    return whole;
}

}  // namespace corvane::engine
