#include "engine/sync_engine.h"
#include "platform/error.h"
#include "platform/paths.h"

#include "recorder.h"
#include "support/filetime.h"
#include "support/tempdir.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane::engine {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;
using test::MakeTask;
using Lines = std::vector<std::string>;

// A failure line ends in the system's reason. The POSIX texts are named here; Windows has texts
// of its own, so there the lines are compared without their reasons (WithoutReasons).
std::string Failed(std::string line, int posixError, const char* text = nullptr) {
#ifdef _WIN32
    (void)posixError;
    (void)text;
    return line;
#else
    return line + " - " + (text ? std::string(text) : platform::SystemErrorText(posixError));
#endif
}

Lines WithoutReasons(Lines lines) {
#ifdef _WIN32
    for (std::string& line : lines)
        if (const size_t at = line.rfind(" - ");
            at != std::string::npos && line.find(" - access denied.") == std::string::npos)
            line.resize(at);
#endif
    return lines;
}

class Execution : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    test::Recorder recorder;
    SyncEngine engine{recorder};
    JobState& state = engine.state();

    std::string S(std::string_view rel = {}) {
        return rel.empty() ? dir / "src" : dir / ("src/" + std::string(rel));
    }
    std::string T(std::string_view rel = {}) {
        return rel.empty() ? dir / "dst" : dir / ("dst/" + std::string(rel));
    }
    tasks::Task Backup() { return MakeTask(tasks::kDataBackup, {{S(), T(), 0}}); }
    tasks::Task Transfer(std::uint8_t option) {
        return MakeTask(tasks::kDataTransfer, {{S(), T(), option}});
    }
    // The lines the execution wrote after the collection's.
    Lines Run(JobKind page) {
        const size_t collected = recorder.lines[page].size();
        state.stopFlag.store(false);
        result = page == JobKind::Backup    ? engine.RunBackup()
                 : page == JobKind::Restore ? engine.RunRestore()
                                            : engine.RunTransfer();
        const Lines& all = recorder.lines[page];
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(collected), all.end());
    }
    RunResult result;
};

// One of every step: delete a file, create a folder, copy, replace, remove a folder.
TEST_F(Execution, BackupStepsInTheirOrder) {
    MakeFile(S("new/file"), "new");
    MakeFile(S("changed"), "changed", 1600000000000);
    MakeFile(T("changed"), "old", 1500000000000);
    MakeFile(T("gone/inner/deleted"), "x");
    MakeFile(T("kept"), "same");
    MakeFile(S("kept"), "same");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);

    EXPECT_EQ(Run(JobKind::Backup),
              (Lines{"Delete file(s)...", "...Done", "Creating new directories...", "...Done",
                     "Copy file(s)...", "...Done", "Replace file(s)...", "...Done",
                     "Delete directories...", "...Done", "Backup completed"}));
    EXPECT_EQ(result.end, JobEnd::Completed);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(corvane::test::ReadFile(T("new/file")), "new");
    EXPECT_EQ(corvane::test::ReadFile(T("changed")), "changed");
    EXPECT_FALSE(fs::exists(T("gone")));
    EXPECT_TRUE(test::AllListsEmpty(state));
    for (WorkKind box : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
        EXPECT_TRUE(recorder.Items(JobKind::Backup, box).empty());
    EXPECT_EQ((recorder.captions[{JobKind::Backup, WorkKind::Copy}]), "Copy");
    EXPECT_TRUE(recorder.panels[1].empty());
    EXPECT_EQ(recorder.failures[JobKind::Backup], 0);

    // The mirror is complete: a second collection finds nothing, folders included.
    EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
    EXPECT_EQ(corvane::test::LastWriteTimeNs(T("new")), corvane::test::LastWriteTimeNs(S("new")));
    EXPECT_EQ(corvane::test::LastWriteTimeNs(T()), corvane::test::LastWriteTimeNs(S()));
}

TEST_F(Execution, ReplacementsAloneStillWriteTheCopyStep) {
    MakeFile(S("f"), "new", 1600000000000);
    MakeFile(T("f"), "old", 1500000000000);
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    EXPECT_EQ(Run(JobKind::Backup), (Lines{"Copy file(s)...", "...Done", "Replace file(s)...",
                                           "...Done", "Backup completed"}));
}

TEST_F(Execution, FailuresAreListedAndTheJobGoesOn) {
    MakeFile(S("vanishes"), "v");
    MakeFile(S("protected"), "new", 1600000000000);
    MakeFile(T("protected"), "old", 1500000000000);
    MakeFile(T("undeletable"), "u");
    MakeFile(T("stays/f"), "x");
    MakeFile(S("fine"), "fine");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);

    // What changes between the collection and the execution makes each step fail once: a source
    // that went, a read-only target, a folder in place of a file, a folder that filled up.
    fs::remove(S("vanishes"));
    fs::permissions(T("protected"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::remove(T("undeletable"));
    fs::create_directory(T("undeletable"));
    recorder.onItem = [&](JobKind, WorkKind box, std::string_view item) {
        if (box == WorkKind::Delete && item == T("stays/f")) MakeFile(T("stays/new"), "n");
    };

    const Lines lines = WithoutReasons(Run(JobKind::Backup));
    EXPECT_EQ(lines, (Lines{"Delete file(s)...",
                            "The following file(s) could not be deleted - access denied.",
                            Failed(T("undeletable"), EISDIR), "...Done", "Copy file(s)...",
                            Failed("File could not be copied: " + S("vanishes"), ENOENT), "...Done",
                            "Replace file(s)...",
                            Failed("File could not be replaced: " + T("protected"), 0,
                                   "the target file is read-only"),
                            "...Done", "Delete directories...",
                            "The following directory could not be deleted - access denied.",
                            Failed(T("stays"), ENOTEMPTY), "...Done", "Backup completed"}));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(recorder.failures[JobKind::Backup], 4);
    EXPECT_EQ(corvane::test::ReadFile(T("protected")), "old");
    EXPECT_EQ(corvane::test::ReadFile(T("fine")), "fine");
}

// A folder that cannot be created is a failure of its own, with the system's reason; what
// should go into it fails too.
TEST_F(Execution, AFolderThatCannotBeCreatedIsAFailure) {
    MakeFile(S("sub/f"), "f");
    fs::create_directory(T());
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    MakeFile(T("sub"), "a file where the folder should be");
    const Lines lines = WithoutReasons(Run(JobKind::Backup));
    EXPECT_EQ(lines,
              (Lines{"Creating new directories...",
                     Failed("Directory could not be created: " + T("sub"), ENOTDIR), "...Done",
                     "Copy file(s)...", Failed("File could not be copied: " + S("sub/f"), ENOTDIR),
                     "...Done", "Replace file(s)...", "...Done", "Backup completed"}));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(recorder.failures[JobKind::Backup], 2);
}

#ifndef _WIN32
// A name may hold a line feed, a carriage return or a tab: the protocol shows them escaped, so
// that each line stays one line.
TEST_F(Execution, ControlCharactersInNamesAreShownEscaped) {
    MakeFile(S("two\nlines\r\tend"), "x");
    fs::create_directory(T());
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    fs::remove(S("two\nlines\r\tend"));
    const Lines lines = Run(JobKind::Backup);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "File could not be copied: " + S("two\\nlines\\r\\tend") + " - " +
                            platform::SystemErrorText(ENOENT));
}
#endif

TEST_F(Execution, TheDeleteBoxKeepsWhatCouldNotBeDeleted) {
    fs::create_directory(S());
    MakeFile(T("a"), "a");
    MakeFile(T("b"), "b");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    fs::remove(T("b"));
    fs::create_directory(T("b"));
    Lines seen;
    recorder.onLine = [&](JobKind page, const std::string& message) {
        if (message == "...Done" && seen.empty()) seen = recorder.Items(page, WorkKind::Delete);
    };
    Run(JobKind::Backup);
    EXPECT_EQ(seen, Lines{T("b")});
}

// A stop in the middle leaves the folders that the job changed with their source folders' times.
TEST_F(Execution, AStopLeavesTheChangedFoldersWithTheirSourceTimes) {
    MakeFile(S("sub/1"), "1");
    MakeFile(S("sub/2"), "2");
    fs::create_directory(T());
    corvane::test::SetLastWriteTimeNs(S("sub"), 1500000000000000000);
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    // One file at a time: the second file is not in hand when the stop comes.
    engine.SetFileWorkers(1);
    recorder.onItem = [&](JobKind, WorkKind box, std::string_view item) {
        if (box == WorkKind::Copy && item == S("sub/1")) engine.RequestStop();
    };
    Run(JobKind::Backup);
    EXPECT_EQ(result.end, JobEnd::Stopped);
    EXPECT_TRUE(fs::exists(T("sub/1")));
    EXPECT_FALSE(fs::exists(T("sub/2")));
    EXPECT_EQ(corvane::test::LastWriteTimeNs(T("sub")), 1500000000000000000);
}

// Folders that the walks find in step are left alone by the mirror's last step, unless the
// execution changes them: a replacement in one, a deletion in another (whose time was in step
// before), and both get their source folders' times back.
TEST_F(Execution, FoldersInStepThatTheMirrorChangesGetTheirTimesBack) {
    MakeFile(S("replaced/file"), "old");
    MakeFile(S("pruned/kept"), "kept");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    Run(JobKind::Backup);
    MakeFile(S("replaced/file"), "new and longer");
    MakeFile(T("pruned/extra"), "extra");
    constexpr std::int64_t kTime = 1500000000000000000;
    for (const char* folder : {"replaced", "pruned"}) {
        corvane::test::SetLastWriteTimeNs(S(folder), kTime);
        corvane::test::SetLastWriteTimeNs(T(folder), kTime);
    }
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    Run(JobKind::Backup);
    EXPECT_EQ(corvane::test::ReadFile(T("replaced/file")), "new and longer");
    EXPECT_FALSE(fs::exists(T("pruned/extra")));
    for (const char* folder : {"replaced", "pruned"})
        EXPECT_EQ(corvane::test::LastWriteTimeNs(T(folder)), kTime) << folder;
}

TEST_F(Execution, ARestoreBringsTheSourceBack) {
    MakeFile(T("saved"), "saved");
    MakeFile(S("stray"), "stray");
    ASSERT_EQ(engine.CollectRestore(Backup()), JobEnd::WorkFound);
    EXPECT_EQ(Run(JobKind::Restore),
              (Lines{"Delete file(s)...", "...Done", "Copy file(s)...", "...Done",
                     "Replace file(s)...", "...Done", "Restore data completed"}));
    EXPECT_EQ(corvane::test::ReadFile(S("saved")), "saved");
    EXPECT_FALSE(fs::exists(S("stray")));
    EXPECT_TRUE(recorder.lines[JobKind::Backup].empty());
}

TEST_F(Execution, TransferCopiesAndMoves) {
    MakeFile(S("sub/c"), "copy me");
    ASSERT_EQ(engine.CollectTransfer(Transfer(0)), JobEnd::WorkFound);
    EXPECT_EQ(Run(JobKind::Transfer),
              (Lines{"Creating new directories...", "...Done", "Copy files...", "...Done",
                     "Move files...", "...Done", "Transfer completed"}));
    EXPECT_EQ(corvane::test::ReadFile(T("sub/c")), "copy me");
    EXPECT_TRUE(fs::exists(S("sub/c")));

    MakeFile(S("sub/m"), "move me", 1600000000000);
    MakeFile(S("older-target"), "new", 1600000000000);
    MakeFile(T("older-target"), "old", 1500000000000);
    MakeFile(S("read-only-target"), "new", 1600000000000);
    MakeFile(T("read-only-target"), "old", 1500000000000);
    ASSERT_EQ(engine.CollectTransfer(Transfer(1)), JobEnd::WorkFound);
    fs::permissions(T("read-only-target"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const Lines lines = WithoutReasons(Run(JobKind::Transfer));
    // The newer file takes the older copy's place; a copy that refuses keeps both files.
    EXPECT_EQ(lines, (Lines{"Creating new directories...", "...Done", "Copy files...", "...Done",
                            "Move files...",
                            Failed("File could not be moved: " + S("read-only-target"), 0,
                                   "the target file is read-only"),
                            "...Done", "Transfer completed"}));
    EXPECT_FALSE(fs::exists(S("sub/m")));
    EXPECT_EQ(corvane::test::ReadFile(T("sub/m")), "move me");
    EXPECT_FALSE(fs::exists(S("older-target")));
    EXPECT_EQ(corvane::test::ReadFile(T("older-target")), "new");
    EXPECT_EQ(corvane::test::LastWriteTimeNs(T("older-target")), 1600000000000000000);
    EXPECT_EQ(corvane::test::ReadFile(S("read-only-target")), "new");
    EXPECT_EQ(corvane::test::ReadFile(T("read-only-target")), "old");
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(recorder.failures[JobKind::Transfer], 1);
    // The next collection finds only the file that could not go.
    ASSERT_EQ(engine.CollectTransfer(Transfer(1)), JobEnd::WorkFound);
    EXPECT_EQ(recorder.Items(JobKind::Transfer, WorkKind::Move), Lines{S("read-only-target")});
}

TEST_F(Execution, PairsStayRightWhenANameHoldsTheSeparator) {
    if (platform::kPathSeparator == '\\') GTEST_SKIP() << "a Windows file name cannot hold '>'";
    MakeFile(S("a -> b"), "arrow");
    MakeFile(S("x -> "), "trailing");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    Run(JobKind::Backup);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(corvane::test::ReadFile(T("a -> b")), "arrow");
    EXPECT_EQ(corvane::test::ReadFile(T("x -> ")), "trailing");
}

TEST_F(Execution, AFirstBackupCreatesTheMissingTargetFolder) {
    MakeFile(S("f"), "x");
    const std::string target = dir / "target";
    ASSERT_EQ(engine.CollectBackup(MakeTask(tasks::kDataBackup, {{S(), target, 0}})),
              JobEnd::WorkFound);
    Run(JobKind::Backup);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(corvane::test::ReadFile(target + "/f"), "x");
}

// A stop at each point where the job looks at `stopFlag`: the file in hand is finished, the
// lists are emptied, and neither the step's "...Done" nor a closing line follows.
TEST(ExecutionStop, AtEachCheckPoint) {
    struct Case {
        const char* what;
        JobKind page;
        std::uint8_t option;
        const char* trigger;  // a line, or "item:<box>" for the first item done in a box
        const char* lastLine;
    };
    const Case cases[] = {
        {"delete files", JobKind::Backup, 0, "item:delete", "Delete file(s)..."},
        {"create folders", JobKind::Backup, 0, "Creating new directories...",
         "Creating new directories..."},
        {"copy", JobKind::Backup, 0, "item:copy", "Copy file(s)..."},
        {"replace", JobKind::Backup, 0, "item:replace", "Replace file(s)..."},
        {"remove folders", JobKind::Backup, 0, "Delete directories...", "Delete directories..."},
        {"restore copy", JobKind::Restore, 0, "item:copy", "Copy file(s)..."},
        {"transfer folders", JobKind::Transfer, 0, "Creating new directories...",
         "Creating new directories..."},
        {"transfer copy", JobKind::Transfer, 0, "item:copy", "Copy files..."},
        {"transfer move", JobKind::Transfer, 1, "item:move", "Move files..."},
    };
    // Every case with one file worker, then with two.
    constexpr size_t kCases = std::size(cases);
    for (size_t k = 0; k < 2 * kCases; ++k) {
        const Case& c = cases[k % kCases];
        const unsigned workers = 1 + static_cast<unsigned>(k / kCases);
        SCOPED_TRACE(std::string(c.what) + ", file workers " + std::to_string(workers));
        corvane::test::TempDir dir;
        const bool restore = c.page == JobKind::Restore;
        const std::string read = dir / (restore ? "dst" : "src");
        const std::string written = dir / (restore ? "src" : "dst");
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            MakeFile(read + "/new" + n + "/f", "new");
            if (c.page != JobKind::Transfer) {
                MakeFile(read + "/changed" + n, "changed", 1600000000000);
                MakeFile(written + "/changed" + n, "old", 1500000000000);
            }
            MakeFile(written + "/gone" + n + "/f", "gone");
        }
        test::Recorder recorder;
        SyncEngine engine(recorder);
        engine.SetFileWorkers(workers);
        const tasks::Task task =
            MakeTask(c.page == JobKind::Transfer ? tasks::kDataTransfer : tasks::kDataBackup,
                     {{dir / "src", dir / "dst", c.option}});
        const JobEnd collected = c.page == JobKind::Backup    ? engine.CollectBackup(task)
                                 : c.page == JobKind::Restore ? engine.CollectRestore(task)
                                                              : engine.CollectTransfer(task);
        ASSERT_EQ(collected, JobEnd::WorkFound);
        const size_t before = recorder.lines[c.page].size();
        int items = 0;
        const std::string trigger = c.trigger;
        recorder.onLine = [&](JobKind, const std::string& message) {
            if (message == trigger) engine.RequestStop();
        };
        recorder.onItem = [&](JobKind, WorkKind box, std::string_view item) {
            if (!item.empty() && item.back() == platform::kPathSeparator) return;  // a folder
            const char* name = box == WorkKind::Delete    ? "item:delete"
                               : box == WorkKind::Copy    ? "item:copy"
                               : box == WorkKind::Replace ? "item:replace"
                                                          : "item:move";
            if (trigger != name) return;
            ++items;
            engine.RequestStop();
        };
        engine.state().stopFlag.store(false);
        const RunResult result = c.page == JobKind::Backup    ? engine.RunBackup()
                                 : c.page == JobKind::Restore ? engine.RunRestore()
                                                              : engine.RunTransfer();
        EXPECT_EQ(result.end, JobEnd::Stopped);
        EXPECT_TRUE(test::AllListsEmpty(engine.state()));
        EXPECT_EQ(recorder.stopped, 1);
        EXPECT_EQ(recorder.resets, 1);
        const Lines& lines = recorder.lines[c.page];
        ASSERT_GT(lines.size(), before);
        EXPECT_EQ(lines.back(), c.lastLine);
        if (trigger.rfind("item:", 0) == 0) {
            // Only the file in hand; with two workers the other one's as well, if it had one.
            EXPECT_TRUE(workers > 1 || items == 1) << items;
            EXPECT_GE(items, 1);
            EXPECT_LE(items, 3);
        }
    }
}

#ifndef _WIN32
// A source file swapped for a FIFO after the collection: opening it for reading would wait for a
// writer for ever, and a stop could not end the job. The copy is refused with its reason, and the
// job goes on. (alarm() bounds the test should the open block after all.)
TEST_F(Execution, ASourceSwappedForAFifoIsRefusedWithoutWaiting) {
    MakeFile(S("new"), "n");
    MakeFile(S("changed"), "new", 1600000000000);
    MakeFile(T("changed"), "old", 1500000000000);
    MakeFile(S("fine"), "fine");
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    for (const char* name : {"new", "changed"}) {
        fs::remove(S(name));
        ASSERT_EQ(mkfifo(S(name).c_str(), 0600), 0);
    }
    alarm(120);
    const Lines lines = Run(JobKind::Backup);
    alarm(0);
    EXPECT_EQ(lines, (Lines{"Copy file(s)...",
                            "File could not be copied: " + S("new") + " - not a regular file",
                            "...Done", "Replace file(s)...",
                            "File could not be replaced: " + T("changed") + " - not a regular file",
                            "...Done", "Backup completed"}));
    EXPECT_TRUE(result.failed);
    EXPECT_FALSE(fs::exists(T("new")));
    EXPECT_EQ(corvane::test::ReadFile(T("changed")), "old");
    EXPECT_EQ(corvane::test::ReadFile(T("fine")), "fine");
}
#endif

}  // namespace
}  // namespace corvane::engine
