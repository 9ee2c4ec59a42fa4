/*
 * Accepts an absolute path whose folder, or that folder's parent, exists.
 */
#include "platform/drives.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace corvane::platform {

bool IsNetworkPath(std::string_view) {
    return false;
}

bool DrivePresent(std::string_view path) {
    if (!IsQualifiedFolder(path)) return false;
    const std::string folder = DropTrailingSeparator(path);
    // A folder that is empty after the trailing separator is dropped counts as present.
    if (folder.empty() || DirectoryExists(folder)) return true;
    const std::string_view parent = ParentFolder(folder);
    // An empty parent counts as present.
    return parent.empty() || DirectoryExists(parent);
}

}  // namespace corvane::platform
