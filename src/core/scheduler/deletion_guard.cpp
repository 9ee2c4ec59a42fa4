/*
 * Decides when the deletions of a run are held back, and words the report of that.
 */
#include "scheduler/deletion_guard.h"

namespace corvane::scheduler {

bool DeletionGuardTrips(std::int64_t filesToDelete, std::int64_t targetFiles,
                        std::int64_t emptyReadFolders) {
    if (filesToDelete > 0 && emptyReadFolders > 0) return true;
    // The files left are targetFiles minus filesToDelete. 10 of 19 trips (10 > 9); 10 of 20 does
    // not (10 > 10 fails); 9 of 9 is below the minimum.
    return filesToDelete >= kDeletionGuardMinimum && filesToDelete > targetFiles - filesToDelete;
}

std::string DeletionsSkippedText(std::int64_t filesToDelete, std::int64_t targetFiles) {
    return "Deletions skipped: " + std::to_string(filesToDelete) +
           " files would have been deleted from a backup of " + std::to_string(targetFiles) +
           " files";
}

}  // namespace corvane::scheduler
