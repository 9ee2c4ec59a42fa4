/*
 * Tells Windows paths apart: whether one is a UNC network path free of disallowed characters, and
 * whether a drive-lettered path names a drive that GetLogicalDrives reports present.
 */
#include "platform/drives.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

// Control characters, double quote, less-than, greater-than and vertical bar; the wildcards
// '*' and '?' are tolerated.
bool InvalidInPath(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || c == '"' || c == '<' || c == '>' || c == '|';
}

bool IsDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool IsNetworkPath(std::string_view path) {
    if (path.size() < 3 || path[0] != '\\' || path[1] != '\\' || InvalidInPath(path[2]))
        return false;
    // A "\\?\" prefix counts only in its UNC form, so "\\?\C:\x", a local long path, is refused.
    if (path[2] == '?' && path.substr(0, 8) != "\\\\?\\UNC\\") return false;
    for (const char c : path)
        if (InvalidInPath(c)) return false;
    return true;
}

bool DrivePresent(std::string_view path) {
    if (path.substr(0, 4) == "\\\\?\\") path.remove_prefix(4);
    if (path.size() < 2 || !IsDriveLetter(path[0]) || path[1] != ':') return false;
    // OR with 0x20 lowercases the letter, so 'D' or 'd' both select bit 3 of the drive mask.
    const int drive = (path[0] | 0x20) - 'a';
    return (GetLogicalDrives() >> drive) & 1u;
}

}  // namespace corvane::platform
