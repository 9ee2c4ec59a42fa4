/*
 * Implements the test Recorder's reactions to job events the way a window would show them, plus
 * helpers that build files and tasks and check two ways of collecting against each other. Panels 1
 * to 5 hold the status texts, boxes hold each job and list's pending items, and captions hold the
 * list headings. CollectionBegun empties what a new collection refills, TotalsFound fills the
 * panels and the headings with megabytes, and ItemDone takes finished items out of their box.
 * WorkDiscarded and a completed JobEnded return panels and headings to rest.
 */
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/job_texts.h"
#include "engine/scanner.h"
#include "platform/paths.h"
#include "protocol/protocol_line.h"
#include "support/filetime.h"
#include "support/tempdir.h"

namespace corvane::engine::test {

namespace fs = std::filesystem;

// Calling clear() on a map entry creates a missing key, so after this call all five panels exist,
// each holding an empty string.
void Recorder::ClearPanels() {
    for (int panel = 1; panel <= 5; ++panel) panels[panel].clear();
}

// Returns the headings to their at-rest form without megabytes, for example "Delete" instead of
// "Delete (7 MB)".
void Recorder::ResetHeadings(JobKind job) {
    for (WorkKind work : {WorkKind::Delete, WorkKind::Copy, WorkKind::Replace})
        captions[{job, work}] = ListHeading(work);
}

// A transfer only empties its Move and Copy boxes and returns early, so its failure count and
// headings keep their values. A backup or restore resets failures to 0 and restores its three
// headings.
void Recorder::CollectionBegun(JobKind job) {
    lines[job].clear();
    ClearPanels();
    if (job == JobKind::Transfer) {
        for (WorkKind work : {WorkKind::Move, WorkKind::Copy}) boxes[{job, work}].clear();
        return;
    }
    failures[job] = 0;
    for (WorkKind work : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
        boxes[{job, work}].clear();
    ResetHeadings(job);
}

// The callback runs after the message is stored, so an onLine handler already finds it at the end
// of lines[job].
void Recorder::ProtocolLine(JobKind job, const std::string& line) {
    const std::string message(protocol::MessageOf(line));
    lines[job].push_back(message);
    if (onLine) onLine(job, message);
}

void Recorder::TotalsFound(JobKind job, const CollectionTotals& totals) {
    panels[1] = SourceFilesText(totals);
    panels[2] = TargetFilesText(totals);
    panels[3] = CarryText(job, totals);
    // A transfer gets only the three panel texts, and its list headings are left unchanged.
    if (job == JobKind::Transfer) return;
    for (WorkKind work : {WorkKind::Delete, WorkKind::Copy, WorkKind::Replace})
        captions[{job, work}] = ListHeading(job, work, totals);
}

// The job kind is ignored, because speed and time left share panels 4 and 5 across all jobs.
void Recorder::SpeedMeasured(JobKind, const SpeedReading& reading) {
    panels[4] = SpeedText(reading);
    panels[5] = TimeLeftText(reading);
}

// Matching uses platform::PathsEqual rather than string equality, and only the first match is
// erased, so a duplicate entry stays. An item that is not in the box changes nothing, but onItem
// is still called.
void Recorder::ItemDone(JobKind job, engine::WorkKind work, std::string_view item) {
    auto& items = boxes[{job, work}];
    const auto it = std::find_if(items.begin(), items.end(), [&](const std::string& s) {
        return platform::PathsEqual(s, item);
    });
    if (it != items.end()) items.erase(it);
    if (onItem) onItem(job, work, item);
}

// Only backup and restore are reset: their boxes, their at-rest headings, and the bar's position
// (set to 0 while its maximum is kept). Transfer boxes and bars are left as they are.
void Recorder::WorkDiscarded() {
    ++resets;
    for (JobKind job : {JobKind::Backup, JobKind::Restore}) {
        for (engine::WorkKind work : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
            boxes[{job, work}].clear();
        ResetHeadings(job);
        bars[job].first = 0;
    }
    ClearPanels();
}

// Every end is recorded, but only Completed clears the panels. Only a backup's headings go back to
// rest, so a restore keeps headings such as "Files to be deleted (7 MB)".
void Recorder::JobEnded(JobKind job, JobEnd end) {
    ends.push_back(end);
    if (end != JobEnd::Completed) return;
    ClearPanels();
    if (job == JobKind::Backup) ResetHeadings(job);
}

// Milliseconds become nanoseconds by a factor of 1,000,000, so the default 1600000000000 ms is
// written as 1600000000000000000 ns.
void SetTimeMs(const std::string& path, std::int64_t ms) {
    corvane::test::SetLastWriteTimeNs(path, ms * 1000000);
}

void MakeFile(const std::string& path, std::string_view bytes, std::int64_t ms) {
    corvane::test::WriteFile(path, bytes);
    SetTimeMs(path, ms);
}

bool AllListsEmpty(const JobState& s) {
    return s.foldersToDelete.Empty() && s.filesToDelete.Empty() && s.undeletableFiles.Empty() &&
           s.filesToReplace.Empty() && s.foldersToCreate.Empty() && s.filesToCopy.Empty() &&
           s.filesToMove.Empty();
}

// The first pass runs as a backup and the second as a transfer, and SCOPED_TRACE labels each
// failure with its pass. "listed" scans the whole target first and then compares against disk,
// while "merged" compares from records of both sides.
void ExpectRecordsCompareAsListings(const std::string& source, const std::string& target) {
    for (const bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer" : "backup");
        JobState listed;
        ScanTarget(listed, target);
        JobState merged;
        const TreeRecord targetRecord = RecordTarget(merged, target);
        TreeRecord sourceRecord;
        sourceRecord.Walk(source);
        if (transfer) {
            ScanTransferSource(listed, source, target, 1);
            ScanTransferSource(merged, sourceRecord, &targetRecord, source, target, 1);
        } else {
            CompareSource(listed, source, target);
            CompareSource(merged, sourceRecord, &targetRecord, source, target);
            // Delete lists are compared only in the backup pass.
            EXPECT_EQ(merged.filesToDelete.Lines(), listed.filesToDelete.Lines());
            EXPECT_EQ(merged.foldersToDelete.Lines(), listed.foldersToDelete.Lines());
        }
        EXPECT_EQ(merged.filesToCopy.Lines(), listed.filesToCopy.Lines());
        EXPECT_EQ(merged.filesToReplace.Lines(), listed.filesToReplace.Lines());
        EXPECT_EQ(merged.filesToMove.Lines(), listed.filesToMove.Lines());
        EXPECT_EQ(merged.foldersToCreate.Lines(), listed.foldersToCreate.Lines());
        EXPECT_EQ(merged.newFolderSources, listed.newFolderSources);
        EXPECT_EQ(merged.targetLinksInTheWay, listed.targetLinksInTheWay);
        EXPECT_EQ(merged.folderPairs.Lines(), listed.folderPairs.Lines());
        EXPECT_EQ(merged.overwritesOrDeletes, listed.overwritesOrDeletes);
        EXPECT_EQ(merged.copyBytes, listed.copyBytes);
        EXPECT_EQ(merged.replaceBytes, listed.replaceBytes);
        EXPECT_EQ(merged.sourceFiles, listed.sourceFiles);
        EXPECT_EQ(merged.sourceFolders, listed.sourceFolders);
        EXPECT_EQ(merged.targetFiles, listed.targetFiles);
        EXPECT_EQ(merged.targetFolders, listed.targetFolders);
        EXPECT_EQ(merged.targetBytes, listed.targetBytes);
    }
}

// The title is always "test", and the entries are moved into the task rather than copied.
tasks::Task MakeTask(int kind, std::vector<tasks::Entry> entries) {
    tasks::Task task;
    task.title = "test";
    task.kind = kind;
    task.entries = std::move(entries);
    return task;
}

}  // namespace corvane::engine::test
