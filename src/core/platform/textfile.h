#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::platform {

// Text files of the program are kept in the system's code page (Windows: the ANSI code page;
// elsewhere: the locale's charset, UTF-8 in practice). In the program every text is UTF-8.
// A character that the code page cannot represent becomes '?'.
std::string ToSystemCodePage(std::string_view utf8);
std::string FromSystemCodePage(std::string_view bytes);

// Who may read a file that a write creates. A file that is replaced keeps its mode (and, where
// the system allows it, its owner and group), whatever is asked here. The temporary file of a
// write is readable by its owner alone until it takes the place of the file.
enum class NewFileAccess {
    Default,    // as the user's defaults allow (POSIX: 0666 less the umask)
    OwnerOnly,  // the file holds something private (POSIX: 0600)
};

// Writes each line in the system code page followed by CR LF, the last line included.
// The file is written under a temporary name beside it and renamed over the old one, so a
// failed write never leaves a torn file. Throws FileError.
void WriteTextFile(const std::string& path, const std::vector<std::string>& lines,
                   NewFileAccess access = NewFileAccess::Default);

inline constexpr std::size_t kAnySize = std::numeric_limits<std::size_t>::max();

// Reads a text file in the system code page. A line ends at LF; every CR is dropped; a byte 26
// (Ctrl-Z) ends the file. A last line without LF counts; an empty file has no lines.
// Throws FileError when the file cannot be read, as ReadWholeFile does.
std::vector<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes = kAnySize);

// The line splitting of ReadTextFile on bytes already in memory (no code page conversion).
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Writes bytes to a file through a temporary name and a rename. Throws FileError.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         NewFileAccess access = NewFileAccess::Default);

// Reads a whole file. Throws FileError when it cannot be read, when it is not a regular file
// (a folder, a FIFO, a device: such a read could block or never end) and when it holds more
// than `maxBytes` bytes.
std::string ReadWholeFile(const std::string& path, std::size_t maxBytes = kAnySize);

}  // namespace corvane::platform
