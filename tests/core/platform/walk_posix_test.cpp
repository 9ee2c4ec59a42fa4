// The POSIX side of the enumeration: links, FIFOs and the link cycle guard's identities.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/drives.h"
#include "platform/walk.h"
#include "support/tempdir.h"

namespace corvane::platform {
namespace {

// Reads the whole folder into a map keyed by name, so the entries can be looked up whatever order
// they come in.
std::map<std::string, DirEntry> ReadAll(const std::string& path) {
    FolderReader reader(path);
    std::map<std::string, DirEntry> entries;
    DirEntry entry;
    while (reader.Next(entry)) entries[entry.name] = entry;
    return entries;
}

TEST(WalkPosix, LinksAreItemsOfTheirOwnAndSpecialFilesAreOther) {
    test::TempDir dir;
    test::WriteFile(dir / "real/file.txt", "0123456789");
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "folder-link").c_str()), 0);
    ASSERT_EQ(symlink("real/file.txt", (dir / "file-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
    // A link to itself, which could not be followed.
    ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    // Never followed: whatever a link leads to, it is a link of its own size (its text).
    const auto entries = ReadAll(dir.path());
    for (const char* name : {"folder-link", "file-link", "dangling", "loop"}) {
        SCOPED_TRACE(name);
        // Each link is reported as a File and flagged as a link both in the entry and in its
        // stamp, whether it leads to a folder, a file, nothing or itself.
        EXPECT_EQ(entries.at(name).kind, EntryKind::File);
        EXPECT_TRUE(entries.at(name).link);
        EXPECT_TRUE(entries.at(name).stamp.link);
    }
    // The size of a link is that of its text, 13 bytes for "real/file.txt", not the 10 bytes of
    // the file it leads to.
    EXPECT_EQ(entries.at("file-link").stamp.size, std::string("real/file.txt").size());
    EXPECT_FALSE(entries.at("real").link);
    EXPECT_EQ(entries.at("fifo").kind, EntryKind::Other);

    FileStamp stamp;
    EXPECT_TRUE(LookupFile(dir / "file-link", stamp));
    EXPECT_TRUE(stamp.link);
    EXPECT_TRUE(LookupFile(dir / "folder-link", stamp));
    EXPECT_TRUE(stamp.link);
    EXPECT_TRUE(LookupFile(dir / "dangling", stamp));
    EXPECT_TRUE(LookupFile(dir / "real/file.txt", stamp));
    EXPECT_FALSE(stamp.link);
    // The lookup finds a link, even a dangling one, but not a FIFO.
    EXPECT_FALSE(LookupFile(dir / "fifo", stamp));
    EXPECT_TRUE(NothingBelow(dir / "dangling"));

    // Links are the same only by their text.
    ASSERT_EQ(symlink("real/file.txt", (dir / "same-text").c_str()), 0);
    // The same text gives the same link; a different text, or a plain file, does not.
    EXPECT_TRUE(SameLinks(dir / "file-link", dir / "same-text"));
    EXPECT_FALSE(SameLinks(dir / "file-link", dir / "loop"));
    EXPECT_FALSE(SameLinks(dir / "file-link", dir / "real/file.txt"));
}

TEST(WalkPosix, AFolderReachedThroughALinkHasTheSameIdentity) {
    test::TempDir dir;
    test::WriteFile(dir / "a/b/x", "");
    // "up" leads back to a, so a reader opened through b and then up must get a's identity for a
    // cycle to be seen.
    ASSERT_EQ(symlink("..", (dir / "a/b/up").c_str()), 0);
    FolderReader a(dir / "a");
    FolderReader b(a, "b", dir / "a/b");
    FolderReader up(b, "up", dir / "a/b/up");
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up.id(), a.id());
}

TEST(DrivesPosix, AnAbsoluteFolderOrItsParentMustExist) {
    test::TempDir dir;
    // A folder that exists, with or without a trailing slash, or a missing one whose parent exists
    // counts; two missing levels, a relative path or an empty one do not.
    EXPECT_TRUE(DrivePresent(dir.path()));
    EXPECT_TRUE(DrivePresent(dir.path() + "/"));
    EXPECT_TRUE(DrivePresent(dir / "missing"));
    EXPECT_FALSE(DrivePresent(dir / "missing/deeper"));
    EXPECT_TRUE(DrivePresent("/"));
    EXPECT_FALSE(DrivePresent("relative/path"));
    EXPECT_FALSE(DrivePresent(""));
    // A path starting with two slashes is not taken as a network path on POSIX.
    EXPECT_FALSE(IsNetworkPath("//server/share"));
}

}  // namespace
}  // namespace corvane::platform
