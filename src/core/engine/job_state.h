#pragma once

#include "engine/work_list.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace corvane::engine {

// The state of a job: the seven work lists, the counters, sums and megabyte figures of a
// collection, and the flags. In the lists "target" is always the side that is written.
struct JobState {
    // Target-side folders with no folder of the same name on the source side (a folder before
    // the folders inside it), and target-side files with no file of the same name there.
    PathList foldersToDelete{true};
    FileList filesToDelete;
    // Files whose deletion failed, during the execution's delete step.
    PathList undeletableFiles;
    // Pairs of files on both sides that differ.
    PairList filesToReplace;
    // Target-side folders to create, parents first, and beside each its folder on the source
    // side (as the lists show a new folder).
    PathList foldersToCreate;
    std::vector<std::string> newFolderSources;
    // Pairs of files to copy, and (a transfer with "Move new data") to move.
    PairList filesToCopy;
    PairList filesToMove;

    // Met by the walks in all entries.
    std::int64_t targetFolders = 0;
    std::int64_t targetFiles = 0;
    std::int64_t sourceFolders = 0;
    std::int64_t sourceFiles = 0;
    // Byte sums.
    double targetBytes = 0;
    double sourceBytes = 0;
    double copyBytes = 0;     // files to copy (and to move)
    double replaceBytes = 0;  // files that replace (their own size)
    double deleteBytes = 0;   // files to delete, looked up after the last entry
    // Backup and restore entries with deletions whose read folder held nothing at all: the mount
    // point of an unplugged disk looks like this. Unattended runs hold their deletions back.
    std::int64_t emptyReadFolders = 0;
    // Megabyte figures, set by a collection's summary and kept until the next one sets them.
    std::int64_t sourceMegabytes = 0;
    std::int64_t targetMegabytes = 0;
    std::int64_t megabytesToCarry = 0;  // scale of the execution's progress and time left
    std::int64_t deleteMegabytes = 0;

    // Running the job would overwrite newer files or delete files.
    bool overwritesOrDeletes = false;
    // How finely the coarser file system of the entry in hand keeps last-write times
    // (platform::TimeGranularityMs); the comparisons of times follow it.
    std::int64_t timeGranularityMs = 0;
    // The collection only looks (a dry run): it leaves even the temporary files of a killed run
    // in place, which a collection otherwise removes as it meets them.
    bool lookOnly = false;
    // A stop was requested. The only field that another thread may touch.
    std::atomic<bool> stopFlag{false};
    // The walk's source and target folder of the entry in hand.
    std::string readFolder;
    std::string writtenFolder;

    // Keys (platform::PathKey) of the target folders that the last ScanTarget enumerated: in
    // them every file is on filesToDelete with its stamp, so the comparison walk need not
    // ask the file system about files that are not there.
    std::unordered_set<std::string> scannedTargetFolders;
    // Keys of the target folders that the last target walk reached as links: what lies behind
    // one may be anywhere, and a job deletes nothing there (the link itself may go).
    std::unordered_set<std::string> linkedTargetFolders;
    // Target folders that the last ScanTarget could not open or read to their end (full paths),
    // with the system's reasons.
    std::vector<std::pair<std::string, std::string>> unreadableTargetFolders;
    // Links to folders in the target where the source has a real folder, as the comparison
    // walks met them: the collection puts them on filesToDelete (a link is deleted as a
    // file), after anything that could take them off again.
    std::vector<std::string> targetLinksInTheWay;
    // The written folders of the entries that the collection walked, as spelled: the execution
    // writes below each through handles that follow no link (platform::FileCopy's root).
    std::vector<std::string> writtenRoots;
    // Every pair of folders (source side, target side) that the comparison walks met, the
    // entries' root folders included: after an execution the target folders that it changed get
    // the times and permissions of their source folders.
    PairList folderPairs;
    // Beside each of folderPairs: whether the walks found the target folder with its source
    // folder's attributes already (platform::FolderAttributes), so that a run with nothing to
    // do leaves it alone.
    std::vector<bool> folderPairsInStep;

    // Empties the six lists that a collection empties at its start (not undeletableFiles), and the
    // walks' working sets.
    void ClearCollectionLists();
    // Empties all seven lists (and the walks' working sets).
    void ClearAllLists();
    // Zeroes the nine counters and byte sums (and emptyReadFolders).
    void ZeroCounters();
};

// Megabytes of a byte count: divided by 1048576, to the nearest whole number, a half to the
// even neighbour.
std::int64_t Megabytes(double bytes);

}  // namespace corvane::engine
