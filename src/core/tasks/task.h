#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::tasks {

// One entry of a task: a source folder, a target folder and the item index of the option group
// of the task's kind (0 or 1) when the entry was added or last changed.
struct Entry {
    std::string source;
    std::string target;
    std::uint8_t option = 0;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// The entries of a task in the order they were added.
using Entries = std::vector<Entry>;

// TaskKind: the item index of the kind group. 0 is a Data Backup; every other index (1, or -1
// for none selected) counts as a Data Transfer.
inline constexpr int kDataBackup = 0;
inline constexpr int kDataTransfer = 1;
inline bool IsBackup(int kind) { return kind == kDataBackup; }

// "Remove deleted files " / "Keep deleted files " for a backup, "Copy new data " /
// "Move new data " for a transfer; option 0 gives the first, any other value the second.
std::string_view OptionPrefix(int kind, int option);

// The task list's line of an entry: prefix + source + " <-> " + target for a backup,
// prefix + source + " --> " + target for a transfer.
std::string ListLine(int kind, const Entry& entry);

// The open task: its title (one line, possibly empty), its kind and its entries.
struct Task {
    std::string title;
    int kind = kDataBackup;
    Entries entries;

    friend bool operator==(const Task&, const Task&) = default;
};

}  // namespace corvane::tasks
