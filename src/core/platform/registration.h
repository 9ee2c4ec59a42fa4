#pragma once

#include <string>

namespace corvane::platform {

// Registers the definition-file type ".cvd" so that the desktop opens such files with the
// program at programPath (its full path), the file's path as the first argument in double
// quotes. Windows: the keys ".cvd", "HVXCorvane.DefinitionFile" and its "DefaultIcon",
// "Shell\Open" and "Shell\Open\Command" below HKEY_CLASSES_ROOT, then the shell is told that
// associations changed. A key that cannot be opened or created is skipped.
// Returns whether ".cvd" itself was written (the mark that no later start need register).
// Throws std::runtime_error when a value cannot be written into a key that was opened.
bool RegisterFileType(const std::string& programPath);

}  // namespace corvane::platform
