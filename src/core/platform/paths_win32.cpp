#include <algorithm>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// The file system compares names ordinally after upper-casing each UTF-16 unit with the
// invariant table; so does this key. No normalisation, no multi-character case folding.
std::string PathKey(std::string_view path) {
    if (IsAscii(path)) {
        std::string key(path);
        std::transform(key.begin(), key.end(), key.begin(), AsciiUpper);
        return key;
    }
    std::wstring wide = Wide(path);
    if (!wide.empty()) {
        std::wstring upper(wide.size(), L'\0');
        const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                    static_cast<int>(wide.size()), upper.data(),
                                    static_cast<int>(upper.size()), nullptr, nullptr, 0);
        if (n == static_cast<int>(wide.size())) wide = std::move(upper);
    }
    return Narrow(wide);
}

bool PathsEqual(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
    }
    return PathKey(a) == PathKey(b);
}

bool IsQualifiedFolder(std::string_view path) {
    return path.find('\\') != std::string_view::npos;
}

namespace {

// The final path of an existing file or folder (links and junctions followed), in the DOS form
// ("C:\x", "\\server\share\x"); empty when it cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring result(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, result.data(), static_cast<DWORD>(result.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= result.size()) {
        result.resize(n + 1);
        n = GetFinalPathNameByHandleW(handle, result.data(), static_cast<DWORD>(result.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (n == 0 || n >= result.size()) return {};
    result.resize(n);
    if (result.rfind(L"\\\\?\\UNC\\", 0) == 0)
        result = L"\\\\" + result.substr(8);
    else if (result.rfind(L"\\\\?\\", 0) == 0)
        result = result.substr(4);
    return result;
}

}  // namespace

std::string ResolvedPath(std::string_view path) {
    const std::wstring wide = Wide(path);
    // Absolute, with "." and ".." folded and "/" turned into "\".
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring full(n, L'\0');
    if (n == 0 || (n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr)) == 0 ||
        n >= full.size())
        return DropTrailingSeparator(path);
    full.resize(n);
    // The longest part that exists is resolved; the rest follows as it is spelled.
    std::wstring head = full;
    std::wstring tail;
    while (!head.empty()) {
        // "C:" alone would name the drive's current folder, not its root.
        std::wstring real = FinalPath(head.back() == L':' ? head + L'\\' : head);
        if (!real.empty()) {
            while (!real.empty() && real.back() == L'\\') real.pop_back();
            return Narrow(real + tail);
        }
        const size_t cut = head.find_last_of(L'\\');
        if (cut == std::wstring::npos) break;
        tail = head.substr(cut) + tail;
        head.resize(cut);
    }
    while (!full.empty() && full.back() == L'\\') full.pop_back();
    return Narrow(full);
}

std::string SystemErrorText(int code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n == 0 || !buffer) return "error " + std::to_string(code);
    std::wstring text(buffer, n);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return Narrow(text);
}

}  // namespace corvane::platform
