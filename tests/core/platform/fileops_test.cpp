/*
 * Exercises the portable file and folder operations against a fresh test::TempDir per test: each
 * test lays out files, calls one operation, then checks content, nanosecond write time, permission
 * bits and the folder listing. The optional reason argument is checked to be filled whenever an
 * operation refuses. Refusals must leave every file as it was, and successful copies must leave no
 * extra entry behind.
 */
#include "platform/fileops.h"
#include "platform/walk.h"

#include "support/filetime.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

using test::LastWriteTimeNs;
using test::SetLastWriteTimeNs;

// Lists one folder level only, without recursion. Comparing the result with an exact set fails on
// any extra entry, such as a leftover temporary file.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Removes the write bit for owner, group and others and keeps every read and execute bit as it
// was.
void MakeReadOnly(const std::string& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

TEST(FileCopy, ANewFileTakesTheSourceTimeAndPermissions) {
    test::TempDir dir;
    test::WriteFile(dir / "src/a.bin", std::string(100000, 'x'));
    // The time has a sub-millisecond part: 1600000000987654321 % 1000000 is 654321, so the check
    // below fails if the copy rounds the time to milliseconds.
    SetLastWriteTimeNs(dir / "src/a.bin", 1600000000987654321);
    // A deliberately narrow mode: owner read and write, group read, nothing for others. The
    // equality check below shows the copy carried these bits.
    fs::permissions(dir / "src/a.bin",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_directory(dir / "dst");

    std::string reason;
    ASSERT_TRUE(FileCopy(dir / "src/a.bin", dir / "dst/a.bin", &reason)) << reason;
    EXPECT_EQ(test::ReadFile(dir / "dst/a.bin"), std::string(100000, 'x'));
    EXPECT_EQ(LastWriteTimeNs(dir / "dst/a.bin"), LastWriteTimeNs(dir / "src/a.bin"));
    EXPECT_NE(LastWriteTimeNs(dir / "dst/a.bin") % 1000000, 0);  // a part of a millisecond too
    EXPECT_EQ(fs::status(dir / "dst/a.bin").permissions(),
              fs::status(dir / "src/a.bin").permissions());
    // Exactly one name, so the copy left no temporary file beside the target.
    EXPECT_EQ(Names(dir / "dst"), std::set<std::string>{"a.bin"});
}

TEST(FileCopy, AReplacementLeavesNoTemporaryFileBehind) {
    test::TempDir dir;
    test::WriteFile(dir / "new", "the new text");
    // The old text is longer. A copy that wrote over it in place without truncating would leave
    // its tail behind.
    test::WriteFile(dir / "dst/old", "the old text, longer than the new one");
    ASSERT_TRUE(FileCopy(dir / "new", dir / "dst/old"));
    EXPECT_EQ(test::ReadFile(dir / "dst/old"), "the new text");
    EXPECT_EQ(Names(dir / "dst"), std::set<std::string>{"old"});
}

TEST(FileCopy, RefusesWhatItMustNotOverwrite) {
    test::TempDir dir;
    test::WriteFile(dir / "src", "source");
    test::WriteFile(dir / "readonly", "keep me");
    MakeReadOnly(dir / "readonly");
    fs::create_directory(dir / "folder");

    std::string reason;
    // Refused because the target has no write bits; the target keeps its text.
    EXPECT_FALSE(FileCopy(dir / "src", dir / "readonly", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(test::ReadFile(dir / "readonly"), "keep me");
    // A folder as the target is refused and the folder stays.
    EXPECT_FALSE(FileCopy(dir / "src", dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    // Copying a file onto itself fails and must not empty the source.
    EXPECT_FALSE(FileCopy(dir / "src", dir / "src"));
    EXPECT_EQ(test::ReadFile(dir / "src"), "source");
}

TEST(FileCopy, FailsWithoutLeavingAFile) {
    test::TempDir dir;
    fs::create_directory(dir / "dst");
    fs::create_directory(dir / "a-folder");
    // Covers a missing source, a folder as the source and a missing target folder; the final check
    // shows none of them created anything in dst.
    EXPECT_FALSE(FileCopy(dir / "missing", dir / "dst/x"));
    EXPECT_FALSE(FileCopy(dir / "a-folder", dir / "dst/y"));
    test::WriteFile(dir / "src", "x");
    EXPECT_FALSE(FileCopy(dir / "src", dir / "no-such-folder/x"));
    EXPECT_TRUE(Names(dir / "dst").empty());
}

TEST(FileMove, MovesAndKeepsTheTimeButNeverReplaces) {
    test::TempDir dir;
    test::WriteFile(dir / "a", "payload");
    SetLastWriteTimeNs(dir / "a", 1500000000000000000);
    fs::create_directory(dir / "dst");
    // The source name is gone afterwards, and the write time set above survives the move exactly.
    ASSERT_TRUE(FileMove(dir / "a", dir / "dst/a"));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(test::ReadFile(dir / "dst/a"), "payload");
    EXPECT_EQ(LastWriteTimeNs(dir / "dst/a"), 1500000000000000000);

    test::WriteFile(dir / "b", "other");
    std::string reason;
    // A move onto an existing file fails and leaves both files untouched.
    EXPECT_FALSE(FileMove(dir / "b", dir / "dst/a", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(test::ReadFile(dir / "b"), "other");
    EXPECT_EQ(test::ReadFile(dir / "dst/a"), "payload");
    EXPECT_FALSE(FileMove(dir / "missing", dir / "dst/m"));
}

TEST(FileDelete, ClearsTheReadOnlyStateFirstAndRefusesFolders) {
    test::TempDir dir;
    test::WriteFile(dir / "ro", "x");
    MakeReadOnly(dir / "ro");
    // ClearFileAttributes gives the owner write permission back, which the next check reads from
    // the mode.
    ASSERT_TRUE(ClearFileAttributes(dir / "ro"));
    EXPECT_TRUE((fs::status(dir / "ro").permissions() & fs::perms::owner_write) != fs::perms::none);
    EXPECT_TRUE(FileDelete(dir / "ro"));
    EXPECT_FALSE(fs::exists(dir / "ro"));

    fs::create_directory(dir / "folder");
    std::string reason;
    // Folders are refused even though they could be removed; the folder still exists afterwards.
    EXPECT_FALSE(FileDelete(dir / "folder", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(FileDelete(dir / "missing"));
}

TEST(Folders, ForceDirectoriesAndRemoveDir) {
    test::TempDir dir;
    // Intermediate folders are created, and a second call on an existing folder still succeeds.
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));  // exists already
    test::WriteFile(dir / "file", "x");
    // A file in the way fails, whether it is the path itself or one of its parents.
    EXPECT_FALSE(ForceDirectories(dir / "file"));
    EXPECT_FALSE(ForceDirectories(dir / "file/sub"));

    // RemoveDir removes only empty folders, and it fails on files and on missing paths.
    EXPECT_FALSE(RemoveDir(dir / "a"));  // not empty
    EXPECT_TRUE(RemoveDir(dir / "a/b/c"));
    EXPECT_FALSE(fs::exists(dir / "a/b/c"));
    EXPECT_FALSE(RemoveDir(dir / "file"));
    EXPECT_FALSE(RemoveDir(dir / "missing"));
}

TEST(Folders, CopyFolderAttributesCarriesTimeAndPermissions) {
    test::TempDir dir;
    fs::create_directory(dir / "from");
    fs::create_directory(dir / "to");
    // Owner all, group read and execute: a mode the target must take on as a whole.
    fs::permissions(dir / "from",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    SetLastWriteTimeNs(dir / "from", 1400000000123456789);
    ASSERT_TRUE(CopyFolderAttributes(dir / "from", dir / "to"));
    EXPECT_EQ(LastWriteTimeNs(dir / "to"), LastWriteTimeNs(dir / "from"));
    EXPECT_EQ(fs::status(dir / "to").permissions(), fs::status(dir / "from").permissions());
    EXPECT_FALSE(CopyFolderAttributes(dir / "missing", dir / "to"));
}

}  // namespace
}  // namespace corvane::platform
