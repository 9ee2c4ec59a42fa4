#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job_state.h"
#include "engine/tree_record.h"

namespace corvane::engine {

// Whether a task folder that a job writes can be used: a network path when it exists or can be
// created with its parents; any other path by the platform's drive test (platform::DrivePresent).
bool FolderReachable(std::string_view path);

// Whether a task folder that a job reads (the source of a backup or transfer, the backup folder
// of a restore) can be used: reachable, and present as a folder. Nothing is created: a renamed
// or unplugged source must make its entry unreachable, not look like an empty folder whose
// mirror is to be deleted.
bool ReadFolderReachable(std::string_view path);

// Names that the walks pass over: ".", "..", "RECYCLER", "System Volume Information" (exact).
bool PassedOver(std::string_view name);

// The entries of one folder while a walk goes through it: the names in one block of text and a
// small fixed part per entry, instead of a string (and an allocation) per name, so that a folder
// of a million files costs a few dozen bytes per file.
class FolderListing {
public:
    struct Entry {
        std::string_view name;
        platform::EntryKind kind;
        platform::FileStamp stamp;
        bool link;  // as platform::DirEntry::link
    };

    void Clear();
    void Add(const platform::DirEntry& entry);
    // Puts the entries in name order (platform::NameLess).
    void Sort();
    size_t Count() const { return m_items.size(); }
    Entry operator[](size_t i) const;

private:
    struct Item {
        std::uint64_t size;
        std::int64_t lastWriteMs;
        std::uint32_t nameOffset;
        std::uint16_t nameSize;
        platform::EntryKind kind;
        std::uint8_t flags;
    };
    std::string_view NameOf(const Item& item) const {
        return {m_names.data() + item.nameOffset, item.nameSize};
    }
    std::vector<Item> m_items;
    std::string m_names;
};

// Reads the remaining entries of an open folder into `listing`, without those that the walks
// pass over (PassedOver names, EntryKind::Other, Corvane's own temporary names), sorted in name
// order (platform::NameLess), so that every list, the dry run and the protocol follow it. True
// when the folder was read to its end. The names of temporary files that a killed run left
// behind (platform::IsStaleTemporaryName) go to `stale` when it is given.
bool ReadFolder(platform::FolderReader& reader, FolderListing& listing,
                std::vector<std::string>* stale = nullptr);

// Last-write times (milliseconds) as the coarser file system of the two sides keeps them
// (JobState::timeGranularityMs): to the millisecond where both keep it, otherwise equal when
// they are closer than one step of the coarser side, however it rounds (FAT's 2 seconds).
bool SameTime(std::int64_t aMs, std::int64_t bMs, std::int64_t granularityMs);
// Whether the target's time is older than the source's by at least one such step.
bool OlderTime(std::int64_t targetMs, std::int64_t sourceMs, std::int64_t granularityMs);

// Records the target tree (TreeRecord::Walk), deleting the temporary files that a killed run
// left behind unless the collection only looks, for CompareSource and ScanTransferSource to
// merge with the source's record. Counts targetFiles, targetFolders and targetBytes, and notes
// the folders reached through links (linkedTargetFolders) and those that could not be read
// (unreadableTargetFolders; a missing target folder is none of them).
TreeRecord RecordTarget(JobState& state, std::string_view target);

// Lists the whole target tree as deletion candidates: every file on filesToDelete (with
// its stamp), every folder not yet there on foldersToDelete, a folder before the folders
// inside it. Counts targetFiles, targetFolders and targetBytes.
void ScanTarget(JobState& state, std::string_view target);

// Backup and restore: compares the source tree with the target tree that ScanTarget has just
// listed. Folders found on both sides leave foldersToDelete, missing ones go to
// foldersToCreate; files missing on the target side go to filesToCopy, files that differ
// in size or time (to the millisecond) to filesToReplace (overwritesOrDeletes when the target copy
// is newer); every target file found again leaves filesToDelete.
void CompareSource(JobState& state, std::string_view source, std::string_view target);
// The same on a record of the source folder's walk (TreeRecord::Walk), which another thread
// may have made while this one ran ScanTarget.
void CompareSource(JobState& state, const TreeRecord& record, std::string_view source,
                   std::string_view target);
// The same with the target side's record (RecordTarget) instead of ScanTarget's lists: only what
// differs goes on the lists, what only the target has on the delete lists as ScanTarget would
// have left it there.
void CompareSource(JobState& state, const TreeRecord& record, const TreeRecord* targetRecord,
                   std::string_view source, std::string_view target);

// Transfer: the same walk, selecting source files that are missing on the target side or whose
// target copy is older; option 0 copies them (filesToCopy), any other value moves them
// (filesToMove). Sizes are not compared.
void ScanTransferSource(JobState& state, std::string_view source, std::string_view target,
                        std::uint8_t option);
void ScanTransferSource(JobState& state, const TreeRecord& record, std::string_view source,
                        std::string_view target, std::uint8_t option);
void ScanTransferSource(JobState& state, const TreeRecord& record, const TreeRecord* targetRecord,
                        std::string_view source, std::string_view target, std::uint8_t option);

}  // namespace corvane::engine
