// The job texts: what the window's status bar and list headings, corvane-run's dry run and the
// protocol say for a job's figures.

#include "engine/job_texts.h"

#include <gtest/gtest.h>

namespace corvane::engine {
namespace {

// Every megabyte figure differs from the others, so a text that reads the wrong field fails, while
// filesToCarry and replaceMegabytes are both 4.
CollectionTotals Totals() {
    CollectionTotals totals;
    totals.sourceFiles = 12;
    totals.sourceMegabytes = 3;
    totals.targetFiles = 10;
    totals.targetMegabytes = 2;
    totals.filesToCarry = 4;
    totals.megabytesToCarry = 5;
    totals.copyMegabytes = 1;
    totals.replaceMegabytes = 4;
    totals.deleteMegabytes = 7;
    return totals;
}

// The carry text puts the job kind's name before filesToCarry and megabytesToCarry (4 files, 5 MB
// here), in the same form for all three kinds.
TEST(JobTexts, TheCollectionsSummary) {
    const CollectionTotals totals = Totals();
    EXPECT_EQ(SourceFilesText(totals), "12 source files (3 MB)");
    EXPECT_EQ(TargetFilesText(totals), "10 target files (2 MB)");
    EXPECT_EQ(CarryText(JobKind::Backup, totals), "Backup 4 files (5 MB)");
    EXPECT_EQ(CarryText(JobKind::Restore, totals), "Restore 4 files (5 MB)");
    EXPECT_EQ(CarryText(JobKind::Transfer, totals), "Transfer 4 files (5 MB)");
}

// Each case checks both overloads: the one-argument heading shown before any totals exist, and the
// job-aware heading that adds that list's megabytes (Copy 1, Replace 4, Delete 7).
TEST(JobTexts, ListHeadingsAtRestAndWithTheirMegabytes) {
    const CollectionTotals totals = Totals();
    const struct {
        JobKind job;
        WorkKind work;
        const char* atRest;
        // For a restore's Delete list, the job-aware heading differs from the at-rest one.
        const char* found;
    } cases[] = {
        {JobKind::Backup, WorkKind::Copy, "Copy", "Copy (1 MB)"},
        {JobKind::Backup, WorkKind::Replace, "Replace", "Replace (4 MB)"},
        {JobKind::Backup, WorkKind::Delete, "Delete", "Delete (7 MB)"},
        {JobKind::Restore, WorkKind::Copy, "Copy", "Copy (1 MB)"},
        // A restore deletes originals, and says so.
        {JobKind::Restore, WorkKind::Delete, "Delete", "Files to be deleted (7 MB)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListHeading(c.work), c.atRest);
        EXPECT_EQ(ListHeading(c.job, c.work, totals), c.found)
            << static_cast<int>(c.job) << " " << static_cast<int>(c.work);
    }
}

// The second reading figure is minutes: 0.39998 min is 23.9988 s, which Rounded shows as "24.0 s"
// and Cut truncates to "23.99 s". Rounded keeps one decimal (1.26 becomes "1.3"), and Cut drops
// the speed's decimals entirely (5.0005 becomes "5").
TEST(JobTexts, SpeedAndTimeLeftByTheStepsFormat) {
    const struct {
        SpeedReading reading;
        const char* speed;
        const char* timeLeft;
    } cases[] = {
        {{5.0005, 0.39998, SpeedFormat::Rounded}, "5.0 MB/s", "24.0 s"},
        {{5.0005, 0.39998, SpeedFormat::Cut}, "5 MB/s", "23.99 s"},
        // From two minutes on, the time left is in minutes.
        {{1.26, 2.0, SpeedFormat::Rounded}, "1.3 MB/s", "2.0 min"},
        {{1.26, 3.456, SpeedFormat::Cut}, "1 MB/s", "3.45 min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpeedText(c.reading), c.speed);
        EXPECT_EQ(TimeLeftText(c.reading), c.timeLeft);
    }
}

// Step and closing texts depend on the job kind: a backup's copy step reads "file(s)" where a
// transfer's reads "files", and a restore closes with "Restore data completed".
TEST(JobTexts, StepsAndTheClosingLine) {
    EXPECT_EQ(StepBegunText(JobKind::Backup, Step::CopyFiles), "Copy file(s)...");
    EXPECT_EQ(StepBegunText(JobKind::Transfer, Step::CopyFiles), "Copy files...");
    EXPECT_EQ(StepBegunText(JobKind::Transfer, Step::MoveFiles), "Move files...");
    EXPECT_EQ(StepBegunText(JobKind::Restore, Step::RemoveFolders), "Delete directories...");
    EXPECT_EQ(CompletedText(JobKind::Backup), "Backup completed");
    EXPECT_EQ(CompletedText(JobKind::Restore), "Restore data completed");
    EXPECT_EQ(CompletedText(JobKind::Transfer), "Transfer completed");
}

// An empty reason drops the " - " separator, an empty prefix leaves only the path, and a newline
// inside the path is written as backslash-n so the failure stays on one line.
TEST(JobTexts, AFailureNamesThePathAsLinesShowItAndTheReasonWhenKnown) {
    EXPECT_EQ(FailureText("File could not be copied: ", "/a/b", "Permission denied"),
              "File could not be copied: /a/b - Permission denied");
    EXPECT_EQ(FailureText("File could not be copied: ", "/a/b", ""),
              "File could not be copied: /a/b");
    EXPECT_EQ(FailureText({}, "/a/line\nbreak", "x"), "/a/line\\nbreak - x");
}

}  // namespace
}  // namespace corvane::engine
