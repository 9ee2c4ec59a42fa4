#pragma once

#include "tasks/task.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::tasks {

// What a read of a definition file found. After a failure `task` holds what was read before
// the failing line: the title, the kind if its line was read (`kindRead`), and only the
// entries that were read completely, so that every entry is whole.
struct DefinitionRead {
    Task task;
    bool kindRead = false;
    // Empty when the whole file was read; else the error text, which names the file and,
    // for a malformed line, its number (1-based; 0 when the file could not be read at all or
    // holds no line).
    std::optional<std::string> error;
    int errorLine = 0;

    bool ok() const { return !error.has_value(); }
};

// Reads a definition file: line 1 the title, line 2 the kind (clamped to -1..1), then three
// lines per entry (source, target, option 0..255) until the end of the file. Lines end at LF,
// CRs are dropped, a Ctrl-Z ends the file; the text is in the system code page. Refused with
// the line: a kind or option that is no number, an option outside 0..255, a path holding a
// control character, a file that ends inside an entry (named by its last line). Refused as a
// whole: a file that is not a regular file or is larger than any task. Never throws.
DefinitionRead ReadDefinitionFile(const std::string& path);

// The same on lines already split and converted to UTF-8; `path` only names the file in errors.
DefinitionRead ParseDefinitionLines(const std::vector<std::string>& lines,
                                    const std::string& path);

// The lines of a definition file: title, kind, then source, target and option of each entry.
std::vector<std::string> DefinitionLines(const Task& task);

// Writes the file in the system code page with CR LF after every line, replacing an old file
// whole or not at all. Throws platform::FileError.
void WriteDefinitionFile(const std::string& path, const Task& task);

}  // namespace corvane::tasks
