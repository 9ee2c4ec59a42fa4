/*
 * Builds the texts shown for a job from its figures: summary lines, list headings, speed and time
 * left, step lines and failure lines. The inputs are JobKind, WorkKind, Step, CollectionTotals and
 * SpeedReading. FilesText and JobWord are local helpers. In each switch the last enum member
 * breaks out to a final return, so every path returns a text, and a value outside the enum gets
 * that last member's text.
 */
#include "engine/job_texts.h"

#include "protocol/protocol_line.h"

#include <cmath>

namespace corvane::engine {
namespace {

// `what` brings its own leading space or is empty. " source" with 12 files and 3 MB gives "12
// source files (3 MB)"; "" gives "2 files (0 MB)".
std::string FilesText(std::int64_t files, std::string_view what, std::int64_t megabytes) {
    return std::to_string(files) + std::string(what) + " files (" + std::to_string(megabytes) +
           " MB)";
}

std::string_view JobWord(JobKind job) {
    switch (job) {
        case JobKind::Backup:
            return "Backup";
        case JobKind::Restore:
            return "Restore";
        case JobKind::Transfer:
            break;
    }
    return "Transfer";
}

}  // namespace

std::string SourceFilesText(const CollectionTotals& totals) {
    return FilesText(totals.sourceFiles, " source", totals.sourceMegabytes);
}

std::string TargetFilesText(const CollectionTotals& totals) {
    return FilesText(totals.targetFiles, " target", totals.targetMegabytes);
}

std::string CarryText(JobKind job, const CollectionTotals& totals) {
    // The empty `what` puts the count straight after the job word, as in "Backup 2 files (0 MB)".
    return std::string(JobWord(job)) + " " +
           FilesText(totals.filesToCarry, "", totals.megabytesToCarry);
}

std::string ListHeading(WorkKind work) {
    switch (work) {
        case WorkKind::Copy:
            return "Copy";
        case WorkKind::Replace:
            return "Replace";
        case WorkKind::Delete:
            return "Delete";
        case WorkKind::Move:
            break;
    }
    return "Move";
}

std::string ListHeading(JobKind job, WorkKind work, const CollectionTotals& totals) {
    // Move has no megabyte figure in the totals, so a Move heading always reads "Move (0 MB)".
    std::int64_t megabytes = 0;
    std::string heading = ListHeading(work) + " (";
    switch (work) {
        case WorkKind::Copy:
            megabytes = totals.copyMegabytes;
            break;
        case WorkKind::Replace:
            megabytes = totals.replaceMegabytes;
            break;
        case WorkKind::Delete:
            megabytes = totals.deleteMegabytes;
            // Only a restore's deletions get a different heading word; the megabytes are still
            // appended, as in "Files to be deleted (1 MB)".
            if (job == JobKind::Restore) heading = "Files to be deleted (";
            break;
        case WorkKind::Move:
            break;
    }
    return heading + std::to_string(megabytes) + " MB)";
}

std::string SpeedText(const SpeedReading& reading) {
    if (reading.format == SpeedFormat::Rounded)
        return FormatRounded(reading.megabytesPerSecond) + " MB/s";
    // The cut format truncates toward zero, so 5.9 MB/s is shown as "5 MB/s".
    return std::to_string(static_cast<std::int64_t>(std::trunc(reading.megabytesPerSecond))) +
           " MB/s";
}

std::string TimeLeftText(const SpeedReading& reading) {
    const auto format = reading.format == SpeedFormat::Rounded ? FormatRounded : FormatCut;
    // Below two minutes the figure switches to seconds: 1.5 minutes left is formatted as 90 with "
    // s". Two minutes or more stay in minutes.
    return reading.minutesLeft >= 2 ? format(reading.minutesLeft) + " min"
                                    : format(reading.minutesLeft * 60) + " s";
}

std::string_view StepBegunText(JobKind job, Step step) {
    const bool transfer = job == JobKind::Transfer;
    switch (step) {
        case Step::DeleteFiles:
            return "Delete file(s)...";
        case Step::CreateFolders:
            return "Creating new directories...";
        case Step::CopyFiles:
            // CopyFiles is the only step whose wording depends on the job: a transfer drops the
            // "(s)".
            return transfer ? "Copy files..." : "Copy file(s)...";
        case Step::ReplaceFiles:
            return "Replace file(s)...";
        case Step::RemoveFolders:
            return "Delete directories...";
        case Step::MoveFiles:
            break;
    }
    return "Move files...";
}

std::string_view CompletedText(JobKind job) {
    switch (job) {
        case JobKind::Backup:
            return "Backup completed";
        case JobKind::Restore:
            return "Restore data completed";
        case JobKind::Transfer:
            break;
    }
    return "Transfer completed";
}

std::string FailureText(std::string_view what, std::string_view path, std::string_view reason) {
    std::string text(what);
    text += protocol::ShownPath(path);
    // With an empty reason the line is just `what` followed by the shown path, with no trailing "
    // - ".
    if (!reason.empty()) {
        text += " - ";
        text += reason;
    }
    return text;
}

}  // namespace corvane::engine
