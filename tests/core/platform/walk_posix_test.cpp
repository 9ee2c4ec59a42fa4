// The POSIX side of the enumeration: links, FIFOs and the link cycle guard's identities.
#include "platform/drives.h"
#include "platform/walk.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace corvane::platform {
namespace {

std::map<std::string, DirEntry> ReadAll(const std::string& path) {
    FolderReader reader(path);
    std::map<std::string, DirEntry> entries;
    DirEntry entry;
    while (reader.Next(entry)) entries[entry.name] = entry;
    return entries;
}

TEST(WalkPosix, LinksAreFollowedAndSpecialFilesAreOther) {
    test::TempDir dir;
    test::WriteFile(dir / "real/file.txt", "0123456789");
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "folder-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "real/file.txt").c_str(), (dir / "file-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    const auto entries = ReadAll(dir.path());
    EXPECT_EQ(entries.at("folder-link").kind, EntryKind::Folder);
    EXPECT_EQ(entries.at("file-link").kind, EntryKind::File);
    EXPECT_EQ(entries.at("file-link").stamp.size, 10u);  // the file behind the link
    EXPECT_EQ(entries.at("dangling").kind, EntryKind::File);
    EXPECT_EQ(entries.at("loop").kind, EntryKind::File);
    EXPECT_EQ(entries.at("fifo").kind, EntryKind::Other);

    FileStamp stamp;
    EXPECT_TRUE(LookupFile(dir / "file-link", stamp));
    EXPECT_EQ(stamp.size, 10u);
    EXPECT_TRUE(LookupFile(dir / "dangling", stamp));
    EXPECT_FALSE(LookupFile(dir / "fifo", stamp));
    EXPECT_FALSE(LookupFile(dir / "folder-link", stamp));
    EXPECT_TRUE(NothingBelow(dir / "dangling"));
}

TEST(WalkPosix, AFolderReachedThroughALinkHasTheSameIdentity) {
    test::TempDir dir;
    test::WriteFile(dir / "a/b/x", "");
    ASSERT_EQ(symlink("..", (dir / "a/b/up").c_str()), 0);
    FolderReader a(dir / "a");
    FolderReader b(a, "b", dir / "a/b");
    FolderReader up(b, "up", dir / "a/b/up");
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up.id(), a.id());
}

TEST(DrivesPosix, AnAbsoluteFolderOrItsParentMustExist) {
    test::TempDir dir;
    EXPECT_TRUE(DrivePresent(dir.path()));
    EXPECT_TRUE(DrivePresent(dir.path() + "/"));
    EXPECT_TRUE(DrivePresent(dir / "missing"));
    EXPECT_FALSE(DrivePresent(dir / "missing/deeper"));
    EXPECT_TRUE(DrivePresent("/"));
    EXPECT_FALSE(DrivePresent("relative/path"));
    EXPECT_FALSE(DrivePresent(""));
    EXPECT_FALSE(IsNetworkPath("//server/share"));
}

}  // namespace
}  // namespace corvane::platform
