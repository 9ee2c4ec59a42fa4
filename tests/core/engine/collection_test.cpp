/*
 * Tests for the collection phase of SyncEngine, where a backup, restore or transfer task is turned
 * into lists of work without touching any file. Each test builds source and target trees in a
 * temporary folder, runs CollectBackup, CollectRestore or CollectTransfer, and checks two things:
 * what the Recorder captured (log lines, items per work kind, panels, captions, bars, end codes)
 * and the lists in the engine's JobState. The fixture gives every test a fresh folder, recorder
 * and engine. S and T spell paths under its "src" and "dst" folders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/sync_engine.h"
#include "platform/paths.h"
#include "recorder.h"
#include "support/tempdir.h"

namespace corvane::engine {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;
using test::MakeTask;
using Lines = std::vector<std::string>;

// Takes the list by value and returns it sorted, for checks where the order across entries is not
// under test.
Lines Sorted(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Members start in declaration order, and that order is needed: the engine holds the recorder, so
// the recorder comes first, and state refers into the engine, so the engine comes before it.
class Collection : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    test::Recorder recorder;
    SyncEngine engine{recorder};
    JobState& state = engine.state();

    // With no argument this is the source folder itself, with no trailing slash; otherwise it is a
    // path below it.
    std::string S(std::string_view rel = {}) {
        return rel.empty() ? dir / "src" : dir / ("src/" + std::string(rel));
    }
    std::string T(std::string_view rel = {}) {
        return rel.empty() ? dir / "dst" : dir / ("dst/" + std::string(rel));
    }
    // Builds a one-entry backup task from src to dst. A zero option lets target files missing from
    // the source be deleted; the tests show that any other value keeps them.
    tasks::Task Backup(std::uint8_t option = 0) {
        return MakeTask(tasks::kDataBackup, {{S(), T(), option}});
    }
    Lines& BackupLines() { return recorder.lines[JobKind::Backup]; }
};

// The first log line numbers the entry as "1/1" before its list text. The summary line counts dst,
// which is empty here.
TEST_F(Collection, BackupIntoAnEmptyTarget) {
    MakeFile(S("a/f1"), std::string(1000, 'x'));
    MakeFile(S("f2"), "y");
    fs::create_directory(T());
    const tasks::Task task = Backup();

    EXPECT_EQ(engine.CollectBackup(task), JobEnd::WorkFound);
    EXPECT_EQ(BackupLines(), (Lines{"1/1 " + tasks::ListLine(task.kind, task.entries[0]),
                                    "Backup target: 0 directories, 0 files"}));
    // Only folders that are missing inside the target are listed; dst itself exists, so it is not.
    EXPECT_EQ(state.foldersToCreate.Lines(), Lines{T("a")});
    // Folders are marked with a trailing slash in the item lists, so the new folder "a" shows as
    // S("a/").
    EXPECT_EQ(Sorted(recorder.Items(JobKind::Backup, WorkKind::Copy)),
              Sorted({S("a/"), S("a/f1"), S("f2")}));
    EXPECT_TRUE(recorder.Items(JobKind::Backup, WorkKind::Replace).empty());
    EXPECT_TRUE(recorder.Items(JobKind::Backup, WorkKind::Delete).empty());
    // Both files, of 1000 bytes and 1 byte, round to 0 MB.
    EXPECT_EQ(recorder.panels[1], "2 source files (0 MB)");
    EXPECT_EQ(recorder.panels[2], "0 target files (0 MB)");
    EXPECT_EQ(recorder.panels[3], "Backup 2 files (0 MB)");
    EXPECT_EQ((recorder.captions[{JobKind::Backup, WorkKind::Copy}]), "Copy (0 MB)");
    EXPECT_EQ((recorder.captions[{JobKind::Backup, WorkKind::Replace}]), "Replace (0 MB)");
    EXPECT_EQ((recorder.captions[{JobKind::Backup, WorkKind::Delete}]), "Delete (0 MB)");
    // Nothing is replaced or deleted, so no overwrite warning is due.
    EXPECT_FALSE(state.overwritesOrDeletes);
    EXPECT_EQ(state.megabytesToCarry, 0);
    EXPECT_EQ(recorder.bars[JobKind::Backup], (std::pair<std::int64_t, std::int64_t>{0, 0}));
    EXPECT_EQ(recorder.ends, std::vector<JobEnd>{JobEnd::WorkFound});
}

// Both trees hold the same file with the same content. The engine then ends as if stopped: it sets
// the stop flag, clears its lists, reports one stop and one reset, and never fills the work panel.
TEST_F(Collection, NothingChangedEndsLikeAStop) {
    MakeFile(S("a/f"), "x");
    MakeFile(T("a/f"), "x");
    EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
    EXPECT_TRUE(state.stopFlag.load());
    EXPECT_TRUE(test::AllListsEmpty(state));
    EXPECT_EQ(recorder.stopped, 1);
    EXPECT_EQ(recorder.resets, 1);
    EXPECT_TRUE(recorder.panels[3].empty());
}

// Each folder's entries come in name order, whatever order the file system keeps: the lists, and
// the work that follows them, read as a folder view does.
TEST_F(Collection, ListsFollowTheNameOrderOfEachFolder) {
    // Names that differ in case alone share a folder only where the file system tells them apart.
    const bool caseTwins = !platform::PathsEqual("A", "a");
    // The names are made in a mixed order, so the expected lists below can only come from the
    // engine sorting them.
    for (const char* name : {"f4", "f22", "B", "f13", "a", "sub/z", "sub/Y", "f1"})
        MakeFile(S(name), "x");
    if (caseTwins) {
        MakeFile(S("b"), "x");
        MakeFile(S("A"), "x");
    }
    for (const char* name : {"old9", "Old10", "old1", "x/k", "x/J"}) MakeFile(T(name), "y");
    const tasks::Task task = Backup();
    EXPECT_EQ(engine.CollectBackup(task), JobEnd::WorkFound);
    // Names compare by character and without case, so "f13" < "f22" < "f4" and "a" < "B". A new
    // folder is listed before the files, and a subfolder's contents follow those of its parent.
    const Lines expected = caseTwins
                               ? Lines{S("sub/"), S("A"),   S("a"),  S("B"),     S("b"),    S("f1"),
                                       S("f13"),  S("f22"), S("f4"), S("sub/Y"), S("sub/z")}
                               : Lines{S("sub/"), S("a"),  S("B"),     S("f1"),   S("f13"),
                                       S("f22"),  S("f4"), S("sub/Y"), S("sub/z")};
    EXPECT_EQ(recorder.Items(JobKind::Backup, WorkKind::Copy), expected);
    // The order is the same in the target, but a folder to delete comes after its contents: "x/"
    // is last.
    EXPECT_EQ(recorder.Items(JobKind::Backup, WorkKind::Delete),
              (Lines{T("old1"), T("Old10"), T("old9"), T("x/J"), T("x/k"), T("x/")}));
}

// A folder is part of the mirror: a new one is created and an extra one deleted, also when
// they hold nothing; the Copy box shows the new ones first, the Delete box the extra ones last.
TEST_F(Collection, NewAndExtraEmptyFoldersAreWork) {
    // Each level of the chain is new, so each is listed parent first.
    fs::create_directories(S("only/an/empty"));
    fs::create_directories(T("empty-target-folder"));
    EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    EXPECT_EQ(recorder.Items(JobKind::Backup, WorkKind::Copy),
              (Lines{S("only/"), S("only/an/"), S("only/an/empty/")}));
    EXPECT_EQ(recorder.Items(JobKind::Backup, WorkKind::Delete), Lines{T("empty-target-folder/")});
    // Collecting only lists work: nothing is created or removed yet.
    EXPECT_FALSE(fs::exists(T("only")));
    EXPECT_TRUE(fs::exists(T("empty-target-folder")));
}

TEST_F(Collection, ADeletedSourceFileIsOnTheDeleteList) {
    fs::create_directory(S());
    // 1572864 bytes is 1.5 MB, which rounds to the even 2, as the next two checks show.
    MakeFile(T("gone"), std::string(1572864, 'g'));  // 1.5 MB
    EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    EXPECT_EQ(recorder.Items(JobKind::Backup, WorkKind::Delete), Lines{T("gone")});
    EXPECT_EQ(state.deleteMegabytes, 2);
    EXPECT_EQ((recorder.captions[{JobKind::Backup, WorkKind::Delete}]), "Delete (2 MB)");
    EXPECT_TRUE(state.overwritesOrDeletes);

    // "Keep deleted files" drops it.
    EXPECT_EQ(engine.CollectBackup(Backup(1)), JobEnd::NothingToDo);
    // So does any option other than 0, which the task list shows as "Keep deleted files".
    EXPECT_EQ(engine.CollectBackup(Backup(2)), JobEnd::NothingToDo);
}

// 1572864 bytes is 1.5 MB and goes to 2, 524288 is 0.5 MB and goes to 0, and 2621440 is 2.5 MB and
// goes to 2. Each half goes to the even neighbour.
TEST_F(Collection, MegabytesInTheCaptionsRoundHalvesToEven) {
    struct Case {
        size_t bytes;
        const char* caption;
    };
    const Case cases[] = {
        {1572864, "Copy (2 MB)"}, {524288, "Copy (0 MB)"}, {2621440, "Copy (2 MB)"}};
    for (const Case& c : cases) {
        // Each case has its own folder, recorder and engine, so no caption from an earlier case
        // can be read.
        corvane::test::TempDir d;
        MakeFile(d / "src/f", std::string(c.bytes, 'x'));
        fs::create_directory(d / "dst");
        test::Recorder r;
        SyncEngine e(r);
        ASSERT_EQ(e.CollectBackup(MakeTask(tasks::kDataBackup, {{d / "src", d / "dst", 0}})),
                  JobEnd::WorkFound);
        EXPECT_EQ((r.captions[{JobKind::Backup, WorkKind::Copy}]), c.caption);
    }
}

// Two entries write into one target folder: a file is deleted only when the entries' rules
// say so, never because it was found by the other entry.
TEST_F(Collection, KeepDeletedFilesWithTwoEntriesOnOneTarget) {
    // x and y exist in the target and in one source each; z is in no source.
    MakeFile(dir / "one/x", "x");
    MakeFile(dir / "two/y", "y");
    MakeFile(T("x"), "x");
    MakeFile(T("y"), "y");
    MakeFile(T("z"), "z");
    struct Case {
        const char* what;
        std::uint8_t first, second;
        Lines deleted;
    };
    // Entry one backs up folder "one" (holding x), entry two folder "two" (holding y). What
    // either source brings stays; what neither brings goes when an entry says so.
    const Case cases[] = {
        {"remove, then keep", 0, 1, {T("z")}},
        {"keep, then remove", 1, 0, {T("z")}},
        {"keep, keep", 1, 1, {}},
        // Each entry lists the target once; what neither source holds stands twice.
        {"remove, remove", 0, 0, {T("z"), T("z")}},
    };
    // All cases share one engine. The checks expect each collect to replace the lists of the one
    // before, not add to them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const tasks::Task task = MakeTask(
            tasks::kDataBackup, {{dir / "one", T(), c.first}, {dir / "two", T(), c.second}});
        const JobEnd end = engine.CollectBackup(task);
        EXPECT_EQ(end, c.deleted.empty() ? JobEnd::NothingToDo : JobEnd::WorkFound);
        if (end == JobEnd::WorkFound) {
            EXPECT_EQ(Sorted(recorder.Items(JobKind::Backup, WorkKind::Delete)), Sorted(c.deleted));
            EXPECT_EQ(Sorted(state.filesToDelete.Lines()), Sorted(c.deleted));
        }
    }
}

// In a restore the backup (dst) is read and the source folder is written, so "only-in-source" is
// the extra file.
TEST_F(Collection, ARestoreReadsTheBackupAndWritesTheSource) {
    MakeFile(T("only-in-backup"), "b");
    MakeFile(S("only-in-source"), "s");
    // The source copy gets the larger time stamp, yet the restore still lists it as a file to
    // replace.
    MakeFile(S("both"), "new", 1600000000000);
    MakeFile(T("both"), "old", 1500000000000);
    const tasks::Task task = Backup();
    EXPECT_EQ(engine.CollectRestore(task), JobEnd::WorkFound);
    const Lines& lines = recorder.lines[JobKind::Restore];
    ASSERT_EQ(lines.size(), 2u);
    // The restore target is the source folder, which holds two files.
    EXPECT_EQ(lines[1], "Restore target: 0 directories, 2 files");  // the source folder's
    EXPECT_EQ(recorder.Items(JobKind::Restore, WorkKind::Copy), Lines{T("only-in-backup")});
    EXPECT_EQ(recorder.Items(JobKind::Restore, WorkKind::Replace), Lines{S("both")});
    EXPECT_EQ(recorder.Items(JobKind::Restore, WorkKind::Delete), Lines{S("only-in-source")});
    // A copy is stored as a pair of paths, from the backup to the source.
    EXPECT_EQ(state.filesToCopy.Lines(), Lines{PairText(T("only-in-backup"), S("only-in-backup"))});
    EXPECT_TRUE(state.overwritesOrDeletes);  // the source copy is newer, and there is a deletion
    EXPECT_EQ(recorder.panels[3], "Restore 2 files (0 MB)");
    EXPECT_EQ((recorder.captions[{JobKind::Restore, WorkKind::Delete}]),
              "Files to be deleted (0 MB)");
    // A restore logs only under its own kind.
    EXPECT_TRUE(recorder.lines[JobKind::Backup].empty());
}

// One written folder inside another: the outer entry's walk meets the inner entry's files and
// folder as extras, the inner one meets nothing of the outer. Only what no source holds goes.
TEST_F(Collection, NestedTargetsKeepWhatAnyEntryBrings) {
    // The three targets are T, T/sub and T/deep/er, so each inner one lies within the outer one.
    MakeFile(dir / "one/x", "x");
    MakeFile(dir / "two/y", "y");
    MakeFile(dir / "three/z", "z");
    MakeFile(T("x"), "x");
    MakeFile(T("stale"), "s");
    MakeFile(T("sub/y"), "y");
    MakeFile(T("sub/stale"), "s");
    MakeFile(T("deep/er/z"), "z");
    // The inner entries spell their targets through a link where links can be made.
    std::string linked = T();
    std::error_code error;
    // The error_code overload reports failure instead of throwing; without a link, T() is used as
    // it is.
    fs::create_directory_symlink(T(), dir / "link", error);
    if (!error) linked = dir / "link";
    const tasks::Task task = MakeTask(
        tasks::kDataBackup,
        {{dir / "one", T(), 0},
         {dir / "two", platform::JoinPath(linked, "sub"), 0},
         {dir / "three", platform::JoinPath(platform::JoinPath(linked, "deep"), "er"), 0}});
    EXPECT_EQ(engine.CollectBackup(task), JobEnd::WorkFound);
    // "sub/stale" stands twice: the outer walk finds it under T, and the inner entry finds it
    // under its own spelling of the path.
    EXPECT_EQ(Sorted(state.filesToDelete.Lines()),
              Sorted({T("stale"), T("sub/stale"),
                      platform::JoinPath(platform::JoinPath(linked, "sub"), "stale")}));
    // These folders are the targets of other entries, so the outer walk keeps them.
    EXPECT_TRUE(state.foldersToDelete.Empty());  // "sub", "deep" and "deep/er" stay
}

TEST_F(Collection, AnUnreachableEntryIsPassedOverWithAWarning) {
    MakeFile(S("f"), "x");
    fs::create_directory(T());
    // The second entry has no source and the third has a relative target. Both are skipped, while
    // the first and fourth run.
    const tasks::Task task = MakeTask(tasks::kDataBackup, {{S(), T(), 0},
                                                           {dir / "missing-source", T("b"), 0},
                                                           {S(), "relative/target", 0},
                                                           {S(), T("c"), 0}});
    EXPECT_EQ(engine.CollectBackup(task), JobEnd::WorkFound);
    const Lines& lines = BackupLines();
    const std::string warning = "Warning: No access to file system! This task is not executed!";
    // The eight lines are four entry lines, two warnings, and the target summaries of the two
    // entries that ran.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "2/4 " + tasks::ListLine(task.kind, task.entries[1]));
    EXPECT_EQ(lines[3], warning);
    EXPECT_EQ(lines[4], "3/4 " + tasks::ListLine(task.kind, task.entries[2]));
    EXPECT_EQ(lines[5], warning);
    EXPECT_EQ(recorder.positions[JobKind::Backup], (std::vector<std::int64_t>{0, 1, 4, 0}));
    // Skipping an entry never creates its missing source.
    EXPECT_FALSE(fs::exists(dir / "missing-source"));
}

// Reading one folder and writing the other would touch what is read: such an entry is passed
// over like an unreachable one, whichever way the job runs.
TEST_F(Collection, AnEntryWhoseFoldersOverlapIsNotExecuted) {
    MakeFile(S("photos/p"), "p");
    MakeFile(S("docs/d"), "d");
    MakeFile(dir / "other/f", "f");
    fs::create_directory(S("backup"));
    fs::create_directory(dir / "copy");
    const std::string inside =
        "Warning: The target folder lies inside the source folder! This "
        "task is not executed!";
    const std::string around =
        "Warning: The source folder lies inside the target folder! This "
        "task is not executed!";
    const std::string same =
        "Warning: Source and target are the same folder! This task is not executed!";
    // In order: the source lies inside the target; the target lies inside the source; "docs/.."
    // resolves back to the source itself; and the last entry has no overlap.
    const tasks::Task task = MakeTask(tasks::kDataBackup, {{S("photos"), S(), 0},
                                                           {S(), S("backup"), 0},
                                                           {S(), S() + "/docs/..", 0},
                                                           {dir / "other", dir / "copy", 0}});
    // Restore reverses the direction, yet the warnings stay the same, because they describe the
    // entry's own source and target.
    for (JobKind page : {JobKind::Backup, JobKind::Restore, JobKind::Transfer}) {
        SCOPED_TRACE(static_cast<int>(page));
        // Only this copy is changed, so every kind starts from the same task.
        tasks::Task run = task;
        if (page == JobKind::Transfer) run.kind = tasks::kDataTransfer;
        const JobEnd end = page == JobKind::Backup    ? engine.CollectBackup(run)
                           : page == JobKind::Restore ? engine.CollectRestore(run)
                                                      : engine.CollectTransfer(run);
        const Lines& lines = recorder.lines[page];
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0], "1/4 " + tasks::ListLine(run.kind, run.entries[0]));
        EXPECT_EQ(lines[1], around);
        EXPECT_EQ(lines[3], inside);
        EXPECT_EQ(lines[5], same);
        EXPECT_EQ(engine.report().entriesNotExecuted, 3);
        // Only the fourth entry was walked: nothing of the source is on any list.
        EXPECT_EQ(end, JobEnd::WorkFound);
        // A restore writes into the source, and dir/"copy" is empty, so there other/f is an extra
        // file to delete rather than a file to copy.
        EXPECT_EQ(
            recorder.Items(page, page == JobKind::Restore ? WorkKind::Delete : WorkKind::Copy),
            Lines{dir / "other/f"});
        // The engine's work is cleared before the next kind runs.
        engine.DiscardWork();
    }
    EXPECT_TRUE(fs::exists(S("photos/p")) && fs::exists(S("docs/d")));
}

// A target folder that does not exist is itself placed on the create list, unlike the existing dst
// in the first test.
TEST_F(Collection, AMissingTargetFolderIsCreatedFirst) {
    MakeFile(S("f"), "x");
    EXPECT_EQ(engine.CollectBackup(MakeTask(tasks::kDataBackup, {{S(), dir / "target", 0}})),
              JobEnd::WorkFound);
    EXPECT_EQ(state.foldersToCreate.Lines(), Lines{dir / "target"});
}

TEST_F(Collection, AStopBetweenEntriesEndsWithoutSummary) {
    for (const char* e : {"e1", "e2", "e3"}) MakeFile(dir / (std::string(e) + "/f"), "x");
    fs::create_directory(T());
    const tasks::Task task =
        MakeTask(tasks::kDataBackup,
                 {{dir / "e1", T("1"), 0}, {dir / "e2", T("2"), 0}, {dir / "e3", T("3"), 0}});
    // The stop is requested as the second entry's line is logged, so the engine can only see it
    // between entries.
    recorder.onLine = [&](JobKind, const std::string& message) {
        if (message == "2/3 " + tasks::ListLine(task.kind, task.entries[1])) engine.RequestStop();
    };
    EXPECT_EQ(engine.CollectBackup(task), JobEnd::Stopped);
    const Lines& lines = BackupLines();
    // There are four lines: entry one and its summary, then entry two and its summary. No third
    // entry line follows.
    ASSERT_EQ(lines.size(), 4u);  // the stopped entry's walks still ran to their end
    EXPECT_EQ(lines.back(), "Backup target: 0 directories, 0 files");
    // A stopped collection clears its lists and leaves the panels unset.
    EXPECT_TRUE(test::AllListsEmpty(state));
    EXPECT_EQ(recorder.stopped, 1);
    EXPECT_TRUE(recorder.panels[1].empty());
    EXPECT_EQ(recorder.ends, std::vector<JobEnd>{JobEnd::Stopped});
}

TEST_F(Collection, ATransferStopsRightAfterATargetWalk) {
    for (const char* e : {"e1", "e2"}) MakeFile(dir / (std::string(e) + "/f"), "x");
    fs::create_directory(T());
    const tasks::Task task =
        MakeTask(tasks::kDataTransfer, {{dir / "e1", T("1"), 0}, {dir / "e2", T("2"), 0}});
    recorder.onLine = [&](JobKind, const std::string& message) {
        // rfind with position 0 tests for a prefix, so the stop comes with the first target
        // summary.
        if (message.rfind("Transfer target: ", 0) == 0) engine.RequestStop();
    };
    EXPECT_EQ(engine.CollectTransfer(task), JobEnd::Stopped);
    // Those two lines are the first entry's line and its summary.
    EXPECT_EQ(recorder.lines[JobKind::Transfer].size(), 2u);  // no "2/2" line
}

TEST_F(Collection, TransferListsCopiesAndMovesPerEntry) {
    MakeFile(dir / "a/f", "1");
    MakeFile(dir / "b/g", "22");
    fs::create_directory(T());
    const tasks::Task task =
        MakeTask(tasks::kDataTransfer, {{dir / "a", T("a"), 0}, {dir / "b", T("b"), 1}});
    EXPECT_EQ(engine.CollectTransfer(task), JobEnd::WorkFound);
    // The two target folders are made first.
    EXPECT_EQ(recorder.Items(JobKind::Transfer, WorkKind::Copy),
              (Lines{dir / "a/", dir / "b/", dir / "a/f"}));
    EXPECT_EQ(recorder.Items(JobKind::Transfer, WorkKind::Move), Lines{dir / "b/g"});
    EXPECT_EQ(recorder.panels[3], "Transfer 2 files (0 MB)");
    // A transfer never lists anything for deletion.
    EXPECT_TRUE(state.filesToDelete.Empty());
    EXPECT_TRUE(state.foldersToDelete.Empty());
    EXPECT_EQ(state.foldersToCreate.Lines(), (Lines{T("a"), T("b")}));
}

TEST_F(Collection, AnEmptyTaskDoesNothingForABackupButEndsATransferAsAStop) {
    // A backup with no entries does not start: it reports no stop and logs nothing.
    EXPECT_EQ(engine.CollectBackup(MakeTask(tasks::kDataBackup, {})), JobEnd::NotStarted);
    EXPECT_EQ(recorder.stopped, 0);
    EXPECT_TRUE(recorder.lines.empty());
    // A transfer with no entries instead ends as "nothing to do", with a stop and the stop flag
    // set.
    EXPECT_EQ(engine.CollectTransfer(MakeTask(tasks::kDataTransfer, {})), JobEnd::NothingToDo);
    EXPECT_EQ(recorder.stopped, 1);
    EXPECT_TRUE(state.stopFlag.load());
}

}  // namespace
}  // namespace corvane::engine
