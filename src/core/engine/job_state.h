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
    PathList TargetDeleteDirList{true};
    PathList TargetDeleteFileList{true, true};
    // Files whose deletion failed, during the execution's delete step.
    PathList HTDFList;
    // Pairs of files on both sides that differ.
    PairList TargetReplaceFileList;
    // Target-side folders to create, parents first, and beside each its folder on the source
    // side (as the lists show a new folder).
    PathList SourceNewDirList;
    std::vector<std::string> newFolderSources;
    // Pairs of files to copy, and (a transfer with "Move new data") to move.
    PairList SourceNewFileList;
    PairList SourceNewMoveFileList;

    // Met by the walks in all entries.
    std::int64_t TargetDirectories = 0;
    std::int64_t TargetFiles = 0;
    std::int64_t SourceDirectories = 0;
    std::int64_t SourceFiles = 0;
    // Byte sums.
    double HelpTargetSize = 0;
    double HelpSourceSize = 0;
    double HelpCopySourceSize = 0;     // files to copy (and to move)
    double HelpReplaceTargetSize = 0;  // files that replace (their own size)
    double HelpDeleteTargetSize = 0;   // files to delete, looked up after the last entry
    // Backup and restore entries with deletions whose read folder held nothing at all: the mount
    // point of an unplugged disk looks like this. Unattended runs hold their deletions back.
    std::int64_t emptyReadFolders = 0;
    // Megabyte figures, set by a collection's summary and kept until the next one sets them.
    std::int64_t SourceSize = 0;
    std::int64_t TargetSize = 0;
    std::int64_t CopySourceSize = 0;  // scale of the execution's progress and time left
    std::int64_t DeleteTargetSize = 0;

    // Running the job would overwrite newer files or delete files.
    bool filenewer = false;
    // How finely the coarser file system of the entry in hand keeps last-write times
    // (platform::TimeGranularityMs); the comparisons of times follow it.
    std::int64_t timeGranularityMs = 0;
    // The collection only looks (a dry run): it leaves even the temporary files of a killed run
    // in place, which a collection otherwise removes as it meets them.
    bool lookOnly = false;
    // A stop was requested. The only field that another thread may touch.
    std::atomic<bool> fullstop{false};
    // The walk's source and target folder of the entry in hand.
    std::string Dir_A;
    std::string Dir_B;

    // Keys (platform::PathKey) of the target folders that the last ScanTarget enumerated: in
    // them every file is on TargetDeleteFileList with its stamp, so the comparison walk need not
    // ask the file system about files that are not there.
    std::unordered_set<std::string> scannedTargetFolders;
    // Keys of the target folders that the last ScanTarget reached as links: what lies behind
    // one may be anywhere, and a job deletes nothing there (the link itself may go).
    std::unordered_set<std::string> linkedTargetFolders;
    // Target folders that the last ScanTarget could not open or read to their end (full paths),
    // with the system's reasons.
    std::vector<std::pair<std::string, std::string>> unreadableTargetFolders;
    // Links to folders in the target where the source has a real folder, as the comparison
    // walks met them: the collection puts them on TargetDeleteFileList (a link is deleted as a
    // file), after anything that could take them off again.
    std::vector<std::string> targetLinksInTheWay;
    // The written folders of the entries that the collection walked, as spelled: the execution
    // writes below each through handles that follow no link (platform::FileCopy's root).
    std::vector<std::string> writtenRoots;
    // Every pair of folders (source side, target side) that the comparison walks met, the
    // entries' root folders included: after an execution the target folders that it changed get
    // the times and permissions of their source folders.
    PairList folderPairs;

    // Empties the six lists that a collection empties at its start (not HTDFList), and the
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
