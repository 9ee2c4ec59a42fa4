#pragma once

#include <string_view>

namespace corvane::platform {

// The two primitives of the reachability test of a task folder (FolderReachable).

// A network path: two backslashes and a character valid in a path (for "\\?\" only the prefix
// "\\?\UNC\"), and no character invalid in a path. Always false on POSIX, which has no such
// paths; a network share there is an absolute path like any other.
bool IsNetworkPath(std::string_view path);

// The drive test. Windows: the path begins with a drive letter and a colon (after an optional
// "\\?\") whose drive is present in GetLogicalDrives; the folder itself is not looked for.
// POSIX: the path is absolute and its folder, or that folder's parent, exists.
bool DrivePresent(std::string_view path);

}  // namespace corvane::platform
