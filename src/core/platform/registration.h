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
// Elsewhere (freedesktop): the MIME type, a desktop entry starting programPath and the icons
// below the user's data folder. A program started from an installation that has a desktop
// entry of its own (in XDG_DATA_DIRS) writes no entry of the user's, and removes the one an
// earlier start of Corvane wrote. Nothing that cannot be written is reported.
bool RegisterFileType(const std::string& programPath);

// Whether the registration must be written again although a start has done it already: the
// user's desktop entry starts a program file that no longer exists or another program file,
// or it is one of Corvane's own that hides the entry of the installation programPath belongs
// to. Always false on Windows, where the registration is done once.
bool FileTypeRegistrationOutdated(const std::string& programPath);

}  // namespace corvane::platform
