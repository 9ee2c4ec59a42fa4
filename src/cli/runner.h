#pragma once

#include <string>
#include <vector>

namespace corvane::cli {

// Exit codes of corvane-run.
inline constexpr int kExitOk = 0;        // everything was done (or there was nothing to do)
inline constexpr int kExitFailures = 1;  // a file operation or a folder failed
inline constexpr int kExitUsage = 2;     // bad usage, or a task file that cannot be read
// An entry was not executed (a folder not reachable, source and target overlapping), or the
// deletion guard held deletions back. It wins over kExitFailures: part of the task was not
// even tried.
inline constexpr int kExitIncomplete = 3;
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C (128 + the signal's number)

struct Options {
    bool restore = false;
    bool dryRun = false;
    // Backups and restores hold back deletions that would remove more than half of the target
    // files (at least 10), as a scheduled pass does; --no-deletion-guard lets them run.
    bool deletionGuard = true;
    // A progress line on stderr while the files are carried across (--progress; main() also
    // turns it on when stderr is a terminal).
    bool progress = false;
    bool help = false;
    bool version = false;
    std::string file;
};

// Parses the arguments after the program name; false (with a message) on bad usage.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// The usage text.
std::string Usage();
// The program's name and version, one line.
std::string VersionText();

// Loads the task, collects, and prints the lists (dry run) or executes them; protocol lines go
// to stdout as they are written, errors to stderr. Returns the exit code.
int Run(const Options& options);

}  // namespace corvane::cli
