#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::scheduler {

// The schedule file's name in the program folder.
inline constexpr char kScheduleFileName[] = "schedule.txt";

// The order of the schedule list, which is also the order in which a pass runs the files:
// alphabetical without regard to letter case. Paths are compared code point by code point
// after a simple case folding (ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic
// letters); paths that fold alike are ordered by their bytes, so that the order is total and
// the same on every machine and in every locale.
bool ScheduleOrderLess(std::string_view a, std::string_view b);

// The list of scheduled definition files, kept in ScheduleOrderLess order. Whether a path is
// listed already follows the platform's path rule (platform::PathsEqual: letter case is
// ignored on Windows, not on Linux).
class ScheduleList {
public:
    ScheduleList() = default;
    // The lines in any order: empty lines are dropped, and of paths that are equal under the
    // path rule the first stays.
    explicit ScheduleList(const std::vector<std::string>& lines);

    const std::vector<std::string>& paths() const { return m_paths; }
    std::size_t size() const { return m_paths.size(); }
    bool empty() const { return m_paths.empty(); }
    const std::string& operator[](std::size_t index) const { return m_paths[index]; }

    // The index of the listed path equal to `path` under the path rule, or -1.
    int IndexOf(std::string_view path) const;
    // Adds the path at its sorted place unless it is listed already. Returns its index (the
    // index of the listed one when it was there); an empty path is not added (-1).
    int Add(std::string_view path);
    // Removes the line at the index; an index out of range changes nothing.
    void RemoveAt(std::size_t index);

private:
    std::vector<std::string> m_paths;
};

// Reads the schedule file (system code page, CR LF). A missing file gives an empty list.
// Throws platform::FileError when the file exists but cannot be read.
ScheduleList ReadScheduleFile(const std::string& path);

// Writes one path per line, each ended by CR LF, in the system code page; an empty list gives
// an empty file. The old file is replaced whole or not at all. Throws platform::FileError.
void WriteScheduleFile(const std::string& path, const ScheduleList& list);

}  // namespace corvane::scheduler
