/*
 * Tests the portable folder walk: FolderReader lists the entries of a folder with their kind, size
 * and last write time in milliseconds, opens sub-folders by name below a parent reader and gives
 * each folder an identity; LookupFile finds plain files only, and NothingBelow tells where no
 * entry can exist.
 */
#include "platform/walk.h"

#include "support/filetime.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

// Takes an open reader, so the caller can check ok() before it is drained.
std::map<std::string, DirEntry> ReadAll(FolderReader& reader) {
    std::map<std::string, DirEntry> entries;
    DirEntry entry;
    while (reader.Next(entry)) entries[entry.name] = entry;
    return entries;
}

TEST(Walk, ListsFilesFoldersAndDotFilesWithTheirStamps) {
    test::TempDir dir;
    test::WriteFile(dir / "a.txt", "abc");
    test::WriteFile(dir / ".hidden", "");
    fs::create_directory(dir / "sub");
    // 1,700,000,000.123456789 s: the stamp keeps 123 ms and drops the rest.
    test::SetLastWriteTimeNs(dir / "a.txt", 1700000000123456789);

    FolderReader reader(dir.path());
    ASSERT_TRUE(reader.ok());
    const auto entries = ReadAll(reader);
    // Three entries: the dot file is listed, "." and ".." are not.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.at("a.txt").kind, EntryKind::File);
    EXPECT_EQ(entries.at("a.txt").stamp.size, 3u);
    EXPECT_EQ(entries.at("a.txt").stamp.lastWriteMs, 1700000000123);
    EXPECT_EQ(entries.at(".hidden").kind, EntryKind::File);
    EXPECT_EQ(entries.at("sub").kind, EntryKind::Folder);
}

TEST(Walk, TimesBeforeNineteenSeventyRoundTowardsThePast) {
    test::TempDir dir;
    test::WriteFile(dir / "old", "x");
    // -1,500,000 ns is -1.5 ms; rounding down gives -2 where cutting off the fraction would give
    // -1.
    test::SetLastWriteTimeNs(dir / "old", -1500000);  // -1.5 ms
    FileStamp stamp;
    ASSERT_TRUE(LookupFile(dir / "old", stamp));
    EXPECT_EQ(stamp.lastWriteMs, -2);
}

TEST(Walk, OpensSubFoldersByNameAndKnowsTheirIdentity) {
    test::TempDir dir;
    test::WriteFile(dir / "sub/inner.txt", "12345");
    FolderReader parent(dir.path());
    // The child is opened by its name below the parent reader; its full path is given as well.
    FolderReader child(parent, "sub", dir / "sub");
    ASSERT_TRUE(child.ok());
    const auto entries = ReadAll(child);
    ASSERT_EQ(entries.count("inner.txt"), 1u);
    EXPECT_EQ(entries.at("inner.txt").stamp.size, 5u);

    FolderReader again(dir / "sub");
    // Opening the same folder by its path gives the same identity as opening it through its
    // parent.
    EXPECT_EQ(again.id(), child.id());
    EXPECT_FALSE(again.id() == parent.id());
}

TEST(Walk, AMissingFolderYieldsNothing) {
    test::TempDir dir;
    FolderReader reader(dir / "missing");
    EXPECT_FALSE(reader.ok());
    DirEntry entry;
    EXPECT_FALSE(reader.Next(entry));
    // A child of a reader that failed fails too, and a plain file cannot be opened as a folder.
    FolderReader child(reader, "x", dir / "missing/x");
    EXPECT_FALSE(child.ok());
    test::WriteFile(dir / "file", "x");
    EXPECT_FALSE(FolderReader(dir / "file").ok());
}

TEST(Walk, LookupFindsFilesOnly) {
    test::TempDir dir;
    test::WriteFile(dir / "f", "1234");
    fs::create_directory(dir / "d");
    FileStamp stamp;
    EXPECT_TRUE(LookupFile(dir / "f", stamp));
    EXPECT_EQ(stamp.size, 4u);
    // A folder, a missing file and a file in a missing folder are all not found.
    EXPECT_FALSE(LookupFile(dir / "d", stamp));
    EXPECT_FALSE(LookupFile(dir / "missing", stamp));
    EXPECT_FALSE(LookupFile(dir / "missing/f", stamp));
}

TEST(Walk, NothingBelowTellsWhereNoEntryCanBe) {
    test::TempDir dir;
    test::WriteFile(dir / "f", "x");
    fs::create_directory(dir / "d");
    EXPECT_TRUE(NothingBelow(dir / "missing"));
    EXPECT_TRUE(NothingBelow(dir / "missing/deeper"));
    // A file has nothing below it, so neither it nor a path through it can hold an entry.
    EXPECT_TRUE(NothingBelow(dir / "f"));
    EXPECT_TRUE(NothingBelow(dir / "f/x"));
    EXPECT_FALSE(NothingBelow(dir / "d"));
}

}  // namespace
}  // namespace corvane::platform
