/*
 * Reads and sets the last-write time through a file handle, converting between FILETIME ticks of
 * 100 ns since 1601 and nanoseconds since 1970, so digits below 100 ns are dropped when setting.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/utf.h"
#include "support/filetime.h"

namespace corvane::test {
namespace {

// FILETIME counts 100 ns from 1601-01-01 UTC.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;

// Opens an existing file or folder: backup semantics let folders be opened, and the share flags
// let other handles stay open on it. The caller must close the handle.
HANDLE Open(const std::string& path, DWORD access) {
    const std::u16string wide = platform::Utf8ToUtf16(path);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    return handle;
}

}  // namespace

std::int64_t LastWriteTimeNs(const std::string& path) {
    const HANDLE handle = Open(path, FILE_READ_ATTRIBUTES);
    FILETIME time{};
    const BOOL ok = GetFileTime(handle, nullptr, nullptr, &time);
    // The handle is closed before the result is checked, so a failed read still releases it.
    CloseHandle(handle);
    if (!ok) throw std::runtime_error("cannot read the time of " + path);
    const auto ticks = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kTicksTo1970) * 100;
}

void SetLastWriteTimeNs(const std::string& path, std::int64_t nanoseconds) {
    std::int64_t ticks = nanoseconds / 100;
    // Rounds toward minus infinity: -150 ns gives -1 by division, remainder -50, so -2 ticks, that
    // is -200 ns.
    if (nanoseconds % 100 < 0) --ticks;
    ticks += kTicksTo1970;
    const FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFF),
                        static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32)};
    const HANDLE handle = Open(path, FILE_WRITE_ATTRIBUTES);
    const BOOL ok = SetFileTime(handle, nullptr, nullptr, &time);
    CloseHandle(handle);
    if (!ok) throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace corvane::test
