#pragma once

#include <string>
#include <string_view>

namespace corvane::platform {

// The user's documents folder (Windows: CSIDL_PERSONAL; elsewhere: the XDG documents folder,
// ~/Documents by default). Empty when it cannot be determined.
std::string DocumentsFolder();

// The program folder: the documents folder + separator + "Corvane".
std::string ProgramFolder();

// True when the path names a folder (links followed).
bool DirectoryExists(std::string_view path);

// True when the path names something that is not a folder (links followed).
bool FileExists(std::string_view path);

// Creates one folder level; true when it was created. Its parent must exist.
bool CreateFolder(std::string_view path);

// Creates a folder with every missing parent; true when the folder exists afterwards.
bool CreateFolderPath(std::string_view path);

}  // namespace corvane::platform
