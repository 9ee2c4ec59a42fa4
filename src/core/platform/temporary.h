#pragma once

#include <string>
#include <string_view>

namespace corvane::platform {

// The temporary names under which a file is written beside the one it replaces (or becomes):
// ".corvane-PID-XXXXXXXXXXXXXXXX.tmp", with the writing process's id and 16 hexadecimal digits.
// Earlier versions wrote ".corvane-XXXXXXXXXXXXXXXX.tmp"; those names count as well.

// A fresh temporary name for a file written by this process.
std::string NewTemporaryName();

// Whether a name is a temporary name of Corvane's own: never listed as work.
bool IsTemporaryName(std::string_view name);

// Whether a temporary name was left behind by a writer that no longer runs (a killed run, an
// earlier version), so that its file can go. A name of a process that still runs, other than
// this one, is not stale: that process may be writing it. This process writes temporary files
// only during an execution, never while a walk looks at them.
bool IsStaleTemporaryName(std::string_view name);

// Whether a process of this id is running (on this machine).
bool ProcessRunning(unsigned long id);
// This process's id.
unsigned long CurrentProcessId();

}  // namespace corvane::platform
