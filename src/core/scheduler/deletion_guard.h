#pragma once

#include <cstdint>
#include <string>

namespace corvane::scheduler {

// Guards unattended backups against mass deletion (an emptied or wrongly mounted source folder
// would otherwise empty its backup). Deletions are skipped when they would remove more than
// half of the files that the target folders hold, and at least kDeletionGuardMinimum files.
inline constexpr std::int64_t kDeletionGuardMinimum = 10;

// `filesToDelete`: the files the backup's collection put on its delete list (entries that keep
// deleted files put none there); `targetFiles`: the files its walks met in the target folders.
bool DeletionGuardTrips(std::int64_t filesToDelete, std::int64_t targetFiles);

// "Deletions skipped: N files would have been deleted from a backup of M files".
std::string DeletionsSkippedText(std::int64_t filesToDelete, std::int64_t targetFiles);

}  // namespace corvane::scheduler
