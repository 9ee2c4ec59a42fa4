/*
 * Path helpers that work the same on every platform, plus UTF-8/UTF-16 conversion, built on the
 * platform's separator and on its own PathKey, PathsEqual and ResolvedPath. Containment compares
 * keys rather than raw text, so case rules come from PathKey alone. RelateFolders resolves both
 * paths first, then tests equality before either containment, because PathWithin also holds for
 * equal paths.
 */
#include "platform/paths.h"
#include "platform/utf.h"

namespace corvane::platform {

// A separator is added only when missing, so "a" and "a/" both give "a/x" for name "x"; an empty
// folder gives the separator followed by the name.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    path += name;
    return path;
}

std::string DropTrailingSeparator(std::string_view path) {
    if (!path.empty() && path.back() == kPathSeparator) path.remove_suffix(1);
    return std::string(path);
}

std::string_view FileName(std::string_view path) {
    const auto pos = path.rfind(kPathSeparator);
    return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

std::string_view ParentFolder(std::string_view path) {
    const auto pos = path.rfind(kPathSeparator);
    return pos == std::string_view::npos ? std::string_view() : path.substr(0, pos);
}

// Orders names by their bytes with ASCII letters upper-cased. Among names equal under that fold,
// the first byte that differs decides, so "AB" sorts before "ab". A name that is a folded prefix
// of the other sorts first.
bool NameLess(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    int tie = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        const auto fx = static_cast<unsigned char>((x >= 'a' && x <= 'z') ? x - 32 : x);
        const auto fy = static_cast<unsigned char>((y >= 'a' && y <= 'z') ? y - 32 : y);
        if (fx != fy) return fx < fy;
        // Only the first case-only difference is kept. A later real difference still decides at
        // once: in "abc" against "ABD", 'C' < 'D' returns true despite the earlier tie.
        if (tie == 0) tie = x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return tie < 0;
}

// The trailing separator is dropped from folder so "/a/b/" and "/a/b" give the same key. The byte
// after the prefix must then be a separator, so "/a/bc" is not within "/a/b", while "/a/b" itself
// is.
bool PathWithin(std::string_view path, std::string_view folder) {
    const std::string folderKey = PathKey(DropTrailingSeparator(folder));
    const std::string pathKey = PathKey(path);
    if (pathKey.size() < folderKey.size()) return false;
    if (pathKey.compare(0, folderKey.size(), folderKey) != 0) return false;
    return pathKey.size() == folderKey.size() || pathKey[folderKey.size()] == kPathSeparator;
}

FolderRelation RelateFolders(std::string_view first, std::string_view second) {
    const std::string a = ResolvedPath(first);
    const std::string b = ResolvedPath(second);
    if (PathsEqual(a, b)) return FolderRelation::Same;
    if (PathWithin(a, b)) return FolderRelation::FirstInsideSecond;
    if (PathWithin(b, a)) return FolderRelation::SecondInsideFirst;
    return FolderRelation::Apart;
}

bool FoldersOverlap(std::string_view a, std::string_view b) {
    return RelateFolders(a, b) != FolderRelation::Apart;
}

// A lead byte without enough continuation bytes yields U+FFFD and advances one byte. An overlong
// or out-of-range sequence is consumed whole as a single U+FFFD. The output never has more units
// than the input has bytes, hence the reserve.
std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 &&
                   (s[i + 2] & 0xC0) == 0x80) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            len = 3;
            if (cp < 0x800) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 &&
                   (s[i + 2] & 0xC0) == 0x80 && (s[i + 3] & 0xC0) == 0x80) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        // Supplementary code points become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    const size_t n = utf16.size();
    for (size_t i = 0; i < n; ++i) {
        // Only a high surrogate directly followed by a low one is combined: D83D DE00 gives
        // 0x1F600, written as F0 9F 98 80. An unpaired surrogate is written as its own three-byte
        // sequence.
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace corvane::platform
