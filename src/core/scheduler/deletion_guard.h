#pragma once

#include <cstdint>
#include <string>

namespace corvane::scheduler {

// Guards unattended backups and restores against mass deletion (an emptied or wrongly mounted
// source folder would otherwise empty its backup, an unplugged backup disk its originals).
// Deletions are skipped when they would remove more than half of the files that the target
// folders hold, and at least kDeletionGuardMinimum files; or when an entry's read folder is
// empty while its written folder holds files to delete, however few (an empty mount point).
inline constexpr std::int64_t kDeletionGuardMinimum = 10;

// `filesToDelete`: the files the collection put on its delete list (entries that keep deleted
// files put none there); `targetFiles`: the files its walks met in the target folders;
// `emptyReadFolders`: entries with deletions whose read folder held nothing at all.
bool DeletionGuardTrips(std::int64_t filesToDelete, std::int64_t targetFiles,
                        std::int64_t emptyReadFolders = 0);

// "Deletions skipped: N files would have been deleted from a backup of M files".
std::string DeletionsSkippedText(std::int64_t filesToDelete, std::int64_t targetFiles);

}  // namespace corvane::scheduler
