/*
 * Joins lines into bytes and splits bytes into lines, converting each line between UTF-8 and the
 * system code page; the file I/O itself is done by WriteFileAtomically and ReadWholeFile.
 */
#include "platform/textfile.h"

namespace corvane::platform {

std::vector<std::string> SplitTextLines(std::string_view bytes) {
    // Everything from the first Ctrl-Z on is dropped, later lines included.
    if (const auto eof = bytes.find('\x1a'); eof != std::string_view::npos)
        bytes = bytes.substr(0, eof);
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    // Example: "a\r\nb\n\n" gives "a", "b", ""; a remainder without LF counts, but an empty one
    // adds no line.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

void WriteTextFile(const std::string& path, const std::vector<std::string>& lines,
                   NewFileAccess access) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += ToSystemCodePage(line);
        bytes += "\r\n";
    }
    WriteFileAtomically(path, bytes, access);
}

std::vector<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes) {
    auto lines = SplitTextLines(ReadWholeFile(path, maxBytes));
    for (auto& line : lines) line = FromSystemCodePage(line);
    return lines;
}

}  // namespace corvane::platform
