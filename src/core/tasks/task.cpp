/*
 * Builds an entry's task-list line: a prefix chosen by kind and option, then source, an arrow
 * chosen by kind, then target.
 */
#include "tasks/task.h"

namespace corvane::tasks {

std::string_view OptionPrefix(int kind, int option) {
    if (IsBackup(kind)) return option == 0 ? "Remove deleted files " : "Keep deleted files ";
    return option == 0 ? "Copy new data " : "Move new data ";
}

std::string ListLine(int kind, const Entry& entry) {
    std::string line(OptionPrefix(kind, entry.option));
    line += entry.source;
    line += IsBackup(kind) ? " <-> " : " --> ";
    line += entry.target;
    return line;
}

}  // namespace corvane::tasks
