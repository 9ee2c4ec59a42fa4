#pragma once

// The system's texts of a job: what its summary, its list headings, its speed figures and its
// protocol lines say. The window and corvane-run both write a job's figures through these.

#include "engine/observer.h"
#include "engine/speed.h"

#include <string>
#include <string_view>

namespace corvane::engine {

// The collection's summary: "12 source files (3 MB)", "10 target files (2 MB)".
std::string SourceFilesText(const CollectionTotals& totals);
std::string TargetFilesText(const CollectionTotals& totals);
// The files that the execution carries across: "Backup 2 files (0 MB)", "Restore ...",
// "Transfer ...".
std::string CarryText(JobKind job, const CollectionTotals& totals);

// The heading of a list of a backup or restore: at rest "Copy", "Replace", "Delete"; after a
// collection with its megabytes, "Copy (3 MB)", and for a restore's deletions "Files to be
// deleted (1 MB)".
std::string ListHeading(WorkKind work);
std::string ListHeading(JobKind job, WorkKind work, const CollectionTotals& totals);

// The speed ("5.0 MB/s") and the time left ("24.0 s", "4.0 min") of a reading.
std::string SpeedText(const SpeedReading& reading);
std::string TimeLeftText(const SpeedReading& reading);

// The protocol line that begins a step ("Copy file(s)...") and the one that ends it.
std::string_view StepBegunText(JobKind job, Step step);
inline constexpr std::string_view kStepEndedText = "...Done";
// The closing line of a completed execution.
std::string_view CompletedText(JobKind job);

// A failure line: what failed, the path as lines show it, and the system's reason (when known).
std::string FailureText(std::string_view what, std::string_view path, std::string_view reason);

}  // namespace corvane::engine
