// What the folder enumeration and the target lookup see of Windows attributes. Windows and
// Wine alike.
#include <gtest/gtest.h>

#include <map>

#include "platform/paths.h"
#include "platform/walk.h"
#include "support/tempdir.h"
#include "support/win32.h"

namespace corvane::platform {
namespace {

using test::SetAttributes;

// complete() is checked once Next returns false, so a listing cut short fails the test even when
// the entries read look right.
std::map<std::string, EntryKind> Kinds(const std::string& folder) {
    std::map<std::string, EntryKind> kinds;
    FolderReader reader(folder);
    DirEntry entry;
    while (reader.Next(entry)) kinds[entry.name] = entry.kind;
    EXPECT_TRUE(reader.complete());
    return kinds;
}

TEST(WindowsWalk, SystemEntriesArePassedOverHiddenAndReadOnlyOnesWalked) {
    struct Case {
        const char* name;
        bool folder;
        DWORD attributes;
        EntryKind kind;
    };
    // The system attribute makes a file or folder Other, also with hidden set; hidden, read-only
    // and archive leave the kind as it is.
    const Case cases[] = {
        {"plain", false, FILE_ATTRIBUTE_NORMAL, EntryKind::File},
        {"hidden", false, FILE_ATTRIBUTE_HIDDEN, EntryKind::File},
        {"read-only", false, FILE_ATTRIBUTE_READONLY, EntryKind::File},
        {"archive", false, FILE_ATTRIBUTE_ARCHIVE, EntryKind::File},
        {"system", false, FILE_ATTRIBUTE_SYSTEM, EntryKind::Other},
        {"hidden-system", false, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, EntryKind::Other},
        {"folder", true, FILE_ATTRIBUTE_NORMAL, EntryKind::Folder},
        {"hidden-folder", true, FILE_ATTRIBUTE_HIDDEN, EntryKind::Folder},
        {"system-folder", true, FILE_ATTRIBUTE_SYSTEM, EntryKind::Other},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        if (c.folder)
            ASSERT_TRUE(CreateDirectoryW(test::W(dir / c.name).c_str(), nullptr));
        else
            test::WriteFile(dir / c.name, "x");
        // The attributes are set after the entry is made, replacing those it got when created.
        ASSERT_TRUE(SetAttributes(dir / c.name, c.attributes)) << c.name;
    }
    const auto kinds = Kinds(dir.path());
    // As many kinds as cases: nothing is skipped and no "." or ".." entry is listed.
    ASSERT_EQ(kinds.size(), std::size(cases));
    for (const Case& c : cases) EXPECT_EQ(kinds.at(c.name), c.kind) << c.name;
}

TEST(WindowsWalk, ADriveRootIsReadThroughDriveColonAndPattern) {
    // "C:" is the current folder of drive C; the walks append "\*.*" and so read its root.
    FolderReader reader("C:");
    ASSERT_TRUE(reader.ok());
    bool windows = false;
    DirEntry entry;
    while (reader.Next(entry)) {
        // The root of a drive has no "." entry, and none may be reported.
        EXPECT_NE(entry.name, ".");
        // Compared without regard to case; the test passes only if Windows is seen and is a
        // Folder.
        if (PathsEqual(entry.name, "Windows")) windows = entry.kind == EntryKind::Folder;
    }
    EXPECT_TRUE(windows);
}

TEST(WindowsWalk, AnEmptyDriveRootIsCompleteWithoutEntries) {
    test::TestDrive drive;
    // Without a mapped test drive there is no empty root to read.
    if (drive.drive().empty()) GTEST_SKIP() << "no test drive (test.sh maps one under Wine)";
    FolderReader reader(drive.drive());
    ASSERT_TRUE(reader.ok());
    DirEntry entry;
    // An empty root yields no entry yet still reports complete, so it is told apart from a listing
    // that failed.
    EXPECT_FALSE(reader.Next(entry));
    EXPECT_TRUE(reader.complete());
}

TEST(WindowsWalk, TheLookupIgnoresCaseAndPassesOverFoldersAndSystemFiles) {
    test::TempDir dir;
    test::WriteFile(dir / "file.txt", "12345");
    test::WriteFile(dir / "hidden.txt", "1");
    test::WriteFile(dir / "system.txt", "1");
    // Hidden together with read-only is still found by the lookup, while a system file is not.
    ASSERT_TRUE(SetAttributes(dir / "hidden.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetAttributes(dir / "system.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(CreateDirectoryW(test::W(dir / "folder").c_str(), nullptr));

    FileStamp stamp;
    // The lookup ignores case: "FILE.TXT" finds file.txt and its 5 bytes.
    ASSERT_TRUE(LookupFile(dir / "FILE.TXT", stamp));
    EXPECT_EQ(stamp.size, 5u);
    EXPECT_TRUE(LookupFile(dir / "hidden.txt", stamp));
    EXPECT_FALSE(LookupFile(dir / "system.txt", stamp));
    EXPECT_FALSE(LookupFile(dir / "folder", stamp));
    EXPECT_FALSE(LookupFile(dir / "missing", stamp));
}

TEST(WindowsWalk, FoldersHaveOneIdentityWhateverTheSpelling) {
    test::TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(test::W(dir / "Sub").c_str(), nullptr));
    FolderReader parent(dir.path());
    // Opened as "Sub" through the parent and as "SUB" by its path, the folder gets one identity,
    // different from the parent's.
    FolderReader child(parent, "Sub", dir / "Sub");
    FolderReader other(dir / "SUB");
    ASSERT_TRUE(child.ok());
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(child.id(), other.id());
    EXPECT_FALSE(child.id() == parent.id());
}

}  // namespace
}  // namespace corvane::platform
