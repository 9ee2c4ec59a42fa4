/*
 * Keeps a list of paths with no duplicates, sorted, and reads and writes it as a text file with
 * one path per line. The sort order compares code points after a small case folding over Latin-1,
 * Latin Extended-A, basic Greek and Cyrillic, so capital and small letters sort together.
 * Duplicates are found by platform::PathsEqual instead. Add inserts each path at its sorted place
 * and returns its index.
 */
#include "scheduler/schedule_list.h"

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <algorithm>

namespace corvane::scheduler {
namespace {

// Decodes one code point of UTF-8 at `at` and moves past it. A byte that starts no valid
// sequence stands for itself (as a code point above every character, so that it sorts last).
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    }
    // This covers a stray continuation byte, a lead byte such as 0xF8, and a sequence cut off by
    // the end of the text. For example, 0xFF gives 0x1100FF, which is above U+10FFFF.
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0x110000 + lead;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // On a bad continuation byte only the lead byte is consumed, so the next byte is decoded
        // on its own.
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return 0x110000 + lead;
        }
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return value;
}

char32_t FoldCase(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1: À..Þ without ×
    // Capitals have even code points here, so setting bit 0 gives the small letter: U+0100 becomes
    // U+0101, and U+0101 stays as it is.
    if (c >= 0x100 && c <= 0x137) return c | 1;   // Latin Extended-A: pairs upper, lower
    // Here the capitals are odd: U+0139 plus 1 gives U+013A, and an even code point stays as it
    // is.
    if (c >= 0x139 && c <= 0x148) return c + (c & 1);
    if (c >= 0x14A && c <= 0x177) return c | 1;
    if (c == 0x178) return 0xFF;  // Ÿ
    if (c >= 0x179 && c <= 0x17E) return c + (c & 1);
    // U+03A2 is unassigned, so it is left alone.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    // Ѐ (U+0400) plus 0x50 gives ѐ (U+0450).
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ѐ..Џ
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic А..Я
    return c;
}

}  // namespace

bool ScheduleOrderLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = FoldCase(NextCodePoint(a, i));
        const char32_t y = FoldCase(NextCodePoint(b, j));
        if (x != y) return x < y;
    }
    // When one text runs out first, the shorter one sorts first: "ab" comes before "abc".
    if (i < a.size() || j < b.size()) return j < b.size();
    // When the texts are equal after folding, byte order breaks the tie, so "A" comes before "a"
    // and two different texts are never both not-less.
    return a < b;
}

ScheduleList::ScheduleList(const std::vector<std::string>& lines) {
    // Each line goes through Add, so empty lines and duplicates are dropped, and the list comes
    // out sorted whatever order the file has.
    for (const auto& line : lines) Add(line);
}

int ScheduleList::IndexOf(std::string_view path) const {
    for (std::size_t i = 0; i < m_paths.size(); ++i)
        if (platform::PathsEqual(m_paths[i], path)) return static_cast<int>(i);
    return -1;
}

int ScheduleList::Add(std::string_view path) {
    if (path.empty()) return -1;
    // A path that PathsEqual matches to a listed one is not added again; the index of the listed
    // one is returned.
    if (const int listed = IndexOf(path); listed >= 0) return listed;
    // upper_bound places the new path after every listed path that does not sort after it, which
    // keeps m_paths sorted by ScheduleOrderLess.
    const auto at = std::upper_bound(
        m_paths.begin(), m_paths.end(), path,
        [](std::string_view p, const std::string& listed) { return ScheduleOrderLess(p, listed); });
    const auto index = at - m_paths.begin();
    m_paths.insert(at, std::string(path));
    return static_cast<int>(index);
}

void ScheduleList::RemoveAt(std::size_t index) {
    // An index out of range is ignored.
    if (index < m_paths.size()) m_paths.erase(m_paths.begin() + static_cast<std::ptrdiff_t>(index));
}

ScheduleList ReadScheduleFile(const std::string& path) {
    // When nothing exists at the path, an empty list is returned without any read.
    if (!platform::FileExists(path) && !platform::DirectoryExists(path)) return {};
    return ScheduleList(platform::ReadTextFile(path));
}

void WriteScheduleFile(const std::string& path, const ScheduleList& list) {
    platform::WriteTextFile(path, list.paths());
}

}  // namespace corvane::scheduler
