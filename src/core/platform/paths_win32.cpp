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
