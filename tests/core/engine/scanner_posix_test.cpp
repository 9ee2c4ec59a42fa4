// The walks on POSIX trees: links, link cycles and entries that are neither files nor folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/scanner.h"
#include "engine/sync_engine.h"
#include "recorder.h"
#include "support/filetime.h"
#include "support/tempdir.h"

namespace corvane::engine {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;

// Links are items of their own on both sides, never entered: a link cycle is no cycle to walk.
TEST(ScannerPosix, LinksAreNeverEntered) {
    corvane::test::TempDir dir;
    MakeFile(dir / "src/a/f", "x");
    ASSERT_EQ(symlink("..", (dir / "src/a/up").c_str()), 0);  // src/a/up -> src
    MakeFile(dir / "dst/t/g", "y");
    ASSERT_EQ(symlink("..", (dir / "dst/t/loop").c_str()), 0);
    JobState state;
    ScanTarget(state, dir / "dst");
    EXPECT_EQ(state.foldersToDelete.Lines(), std::vector<std::string>{dir / "dst/t"});
    EXPECT_EQ(state.filesToDelete.Lines(),
              (std::vector<std::string>{dir / "dst/t/g", dir / "dst/t/loop"}));
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_EQ(state.foldersToCreate.Lines(), std::vector<std::string>{dir / "dst/a"});
    EXPECT_EQ(state.filesToCopy.Lines(),
              (std::vector<std::string>{PairText(dir / "src/a/f", dir / "dst/a/f"),
                                        PairText(dir / "src/a/up", dir / "dst/a/up")}));
}

TEST(ScannerPosix, ALinkToAFolderOutsideIsCopiedAsALink) {
    corvane::test::TempDir dir;
    MakeFile(dir / "elsewhere/f", "x");
    fs::create_directory(dir / "src");
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "src/link").c_str()), 0);
    JobState state;
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_TRUE(state.foldersToCreate.Empty());
    EXPECT_EQ(state.filesToCopy.Lines(),
              std::vector<std::string>{PairText(dir / "src/link", dir / "dst/link")});
}

TEST(ScannerPosix, SpecialFilesArePassedOverOnBothSides) {
    corvane::test::TempDir dir;
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    ASSERT_EQ(mkfifo((dir / "src/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((dir / "dst/other-pipe").c_str(), 0600), 0);
    JobState state;
    ScanTarget(state, dir / "dst");
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_TRUE(state.filesToDelete.Empty());
    EXPECT_TRUE(state.filesToCopy.Empty());
    EXPECT_EQ(state.sourceFiles + state.targetFiles, 0);
}

TEST(ScannerPosix, ASourceFileWhoseTargetIsASpecialFileIsCopied) {
    corvane::test::TempDir dir;
    MakeFile(dir / "src/f", "x");
    fs::create_directories(dir / "dst");
    ASSERT_EQ(mkfifo((dir / "dst/f").c_str(), 0600), 0);
    JobState state;
    ScanTarget(state, dir / "dst");
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_EQ(state.filesToCopy.Count(), 1u);
}

// A source folder that cannot be read (here: the walk runs out of file descriptors two levels
// down, as a tree deeper than the descriptor limit would) must not cost its backup: what lies
// below it on the target side is no deletion candidate.
TEST(ScannerPosix, WhatIsBelowAnUnreadableSourceFolderIsNotDeleted) {
    corvane::test::TempDir dir;
    MakeFile(dir / "src/a/b/c/f", "x");
    MakeFile(dir / "dst/a/b/c/f", "x");
    MakeFile(dir / "dst/a/b/c/old", "x");
    MakeFile(dir / "dst/a/stray", "s");
    JobState state;
    ScanTarget(state, dir / "dst");

    // The two lowest free descriptors go to the source root and "a"; "b" finds none.
    const int first = ::open("/dev/null", O_RDONLY);
    const int second = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    close(first);
    close(second);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(second + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    TreeRecord record;
    record.Walk(dir / "src");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    CompareSource(state, record, dir / "src", dir / "dst");
    EXPECT_EQ(state.filesToDelete.Lines(), std::vector<std::string>{dir / "dst/a/stray"});
    EXPECT_TRUE(state.foldersToDelete.Empty());
    EXPECT_TRUE(state.filesToCopy.Empty());

    // The same with a record of the target side, as the collection compares.
    JobState merged;
    const TreeRecord target = RecordTarget(merged, dir / "dst");
    CompareSource(merged, record, &target, dir / "src", dir / "dst");
    EXPECT_EQ(merged.filesToDelete.Lines(), std::vector<std::string>{dir / "dst/a/stray"});
    EXPECT_TRUE(merged.foldersToDelete.Empty());
    EXPECT_TRUE(merged.filesToCopy.Empty());
}

// Links on either side, in the way of a folder or a file, and special files: the merged records
// find what listing the whole target finds.
TEST(ScannerPosix, RecordsCompareAsListingsWithLinks) {
    corvane::test::TempDir dir;
    const std::string src = dir / "src";
    const std::string dst = dir / "dst";
    MakeFile(dir / "outside/keep", "k");
    MakeFile(src + "/through/new.txt", "n");
    MakeFile(src + "/f", "f");
    MakeFile(dst + "/plain/g", "g");
    const std::string outside = dir / "outside";
    for (const auto& [path, to] : std::vector<std::pair<std::string, std::string>>{
             {src + "/same-link", outside},
             {dst + "/same-link", outside},
             {src + "/other-link", "elsewhere"},
             {dst + "/other-link", "nowhere"},
             {src + "/plain", outside},    // a link where the target has a folder
             {dst + "/through", outside},  // a link where the source has a folder
             {dst + "/f", outside},        // and where it has a file
             {dst + "/extra-link", outside}}) {
        ASSERT_EQ(symlink(to.c_str(), path.c_str()), 0) << path;
    }
    ASSERT_EQ(mkfifo((dst + "/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((src + "/pipe2").c_str(), 0600), 0);
    test::ExpectRecordsCompareAsListings(src, dst);
}

// A run with nothing to copy or delete still gives each target folder its source folder's time
// and permissions, whichever of them differs and at whatever depth; folders already in step are
// left as they are.
TEST(ScannerPosix, NothingToDoStillMendsTheFoldersThatDiffer) {
    corvane::test::TempDir dir;
    const std::string src = dir / "src";
    const std::string dst = dir / "dst";
    for (const std::string& root : {src, dst})
        for (const char* file : {"/same/f", "/time/f", "/mode/f", "/deep/a/b/f"})
            MakeFile(root + file, "x");
    const std::int64_t t = 1500000000000000000;
    for (const char* folder : {"", "/same", "/time", "/mode", "/deep", "/deep/a", "/deep/a/b"}) {
        corvane::test::SetLastWriteTimeNs(src + folder, t);
        corvane::test::SetLastWriteTimeNs(dst + folder, t);
    }
    ASSERT_EQ(chmod((src + "/mode").c_str(), 0750), 0);
    ASSERT_EQ(chmod((dst + "/mode").c_str(), 0700), 0);
    corvane::test::SetLastWriteTimeNs(dst + "/time", t + 1);
    corvane::test::SetLastWriteTimeNs(dst + "/deep/a/b", t - 1000);
    corvane::test::SetLastWriteTimeNs(dst, t + 7);

    test::Recorder recorder;
    SyncEngine engine(recorder);
    ASSERT_EQ(engine.CollectBackup(test::MakeTask(tasks::kDataBackup, {{src, dst, 0}})),
              JobEnd::NothingToDo);
    for (const char* folder : {"", "/same", "/time", "/mode", "/deep", "/deep/a", "/deep/a/b"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(corvane::test::LastWriteTimeNs(dst + folder), t);
        EXPECT_EQ(fs::status(dst + folder).permissions(), fs::status(src + folder).permissions());
    }
}

// A folder link in the target leads out of it: the backup removes the link but deletes nothing
// behind it, and where the source has a folder a real folder takes the link's place.
TEST(ScannerPosix, NothingBehindATargetLinkIsDeleted) {
    corvane::test::TempDir dir;
    MakeFile(dir / "outside/keep.txt", "keep");
    MakeFile(dir / "shared/old.txt", "old");
    MakeFile(dir / "src/f", "f");
    MakeFile(dir / "src/through/new.txt", "new");
    fs::create_directories(dir / "dst");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "dst/gone-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "shared").c_str(), (dir / "dst/through").c_str()), 0);

    test::Recorder recorder;
    SyncEngine engine(recorder);
    ASSERT_EQ(
        engine.CollectBackup(test::MakeTask(tasks::kDataBackup, {{dir / "src", dir / "dst", 0}})),
        JobEnd::WorkFound);
    EXPECT_TRUE(engine.state().foldersToDelete.Empty());
    // Where the source has a folder, the link goes as a link and a real folder is made.
    EXPECT_EQ(engine.state().filesToDelete.Lines(),
              (std::vector<std::string>{dir / "dst/gone-link", dir / "dst/through"}));
    engine.state().stopFlag.store(false);
    const RunResult result = engine.RunBackup();
    EXPECT_FALSE(result.failed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dst/gone-link")));
    EXPECT_EQ(corvane::test::ReadFile(dir / "outside/keep.txt"), "keep");
    EXPECT_EQ(corvane::test::ReadFile(dir / "shared/old.txt"), "old");
    EXPECT_FALSE(fs::exists(dir / "shared/new.txt"));
    EXPECT_FALSE(fs::is_symlink(dir / "dst/through"));
    EXPECT_EQ(corvane::test::ReadFile(dir / "dst/through/new.txt"), "new");
}

}  // namespace
}  // namespace corvane::engine
