// The Windows rules of the file operations: attributes refuse, travel with a copy and are
// cleared before a delete. Where Wine differs from Windows, the operations follow Windows.
#include <gtest/gtest.h>

#include "platform/fileops.h"
#include "support/filetime.h"
#include "support/tempdir.h"
#include "support/win32.h"

namespace corvane::platform {
namespace {

using test::Attributes;
using test::SetAttributes;

// Each attribute gets its own target, named by the attribute's numeric value, so the three cases
// never share a file.
TEST(WindowsFileCopy, RefusesReadOnlyHiddenAndSystemTargets) {
    // Windows' CopyFileW refuses all three; Wine's overwrites the read-only one.
    test::TempDir dir;
    test::WriteFile(dir / "source", "new");
    for (const DWORD attributes :
         {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        const std::string target = dir / ("target" + std::to_string(attributes));
        test::WriteFile(target, "old");
        ASSERT_TRUE(SetAttributes(target, attributes));
        std::string reason;
        EXPECT_FALSE(FileCopy(dir / "source", target, &reason)) << attributes;
        EXPECT_FALSE(reason.empty());
        // The refused copy must leave the old content in place.
        EXPECT_EQ(test::ReadFile(target), "old");
    }
}

TEST(WindowsFileCopy, AttributesAndTimeTravelWithTheCopy) {
    test::TempDir dir;
    test::WriteFile(dir / "source", "content");
    // Windows file times count 100-nanosecond units, so this value ends in 00 and can be stored
    // and read back exactly.
    test::SetLastWriteTimeNs(dir / "source", 1600000000123456700);
    ASSERT_TRUE(SetAttributes(dir / "source", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // Only these three bits are compared. The archive bit set on the source, and any bit the
    // system adds on write, take no part in the result.
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

    ASSERT_TRUE(FileCopy(dir / "source", dir / "new"));
    // The new file takes on the source's hidden bit and nothing else from kKept.
    EXPECT_EQ(Attributes(dir / "new") & kKept, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(test::LastWriteTimeNs(dir / "new"), 1600000000123456700);

    // The same rules are checked on a replacement, not only on a newly made file. The longer old
    // content also shows the target is truncated.
    test::WriteFile(dir / "replaced", "an older and longer content");
    ASSERT_TRUE(FileCopy(dir / "source", dir / "replaced"));
    EXPECT_EQ(test::ReadFile(dir / "replaced"), "content");
    EXPECT_EQ(Attributes(dir / "replaced") & kKept, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(test::LastWriteTimeNs(dir / "replaced"), 1600000000123456700);
}

// Windows names ignore letter case, so this is a copy onto itself; it fails and the content is
// kept.
TEST(WindowsFileCopy, ASourceInOtherLetterCaseIsTheSameFile) {
    test::TempDir dir;
    test::WriteFile(dir / "name.txt", "keep");
    EXPECT_FALSE(FileCopy(dir / "name.txt", dir / "NAME.TXT"));
    EXPECT_EQ(test::ReadFile(dir / "name.txt"), "keep");
}

TEST(WindowsFileDelete, ClearingTheAttributesMakesAProtectedFileDeletable) {
    test::TempDir dir;
    const std::string path = dir / "protected";
    test::WriteFile(path, "x");
    ASSERT_TRUE(SetAttributes(
        path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    // Refused while the read-only bit is set, even though the parent folder allows deletion.
    EXPECT_FALSE(FileDelete(path));  // read-only files are not deleted
    ASSERT_TRUE(ClearFileAttributes(path));
    // Windows reports FILE_ATTRIBUTE_NORMAL now, Wine FILE_ATTRIBUTE_ARCHIVE.
    EXPECT_EQ(Attributes(path) &
                  (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              0u);
    EXPECT_TRUE(FileDelete(path));
    // INVALID_FILE_ATTRIBUTES means the path no longer exists.
    EXPECT_EQ(Attributes(path), INVALID_FILE_ATTRIBUTES);
}

TEST(WindowsFolders, ForceDirectoriesOnDrivesAndNetworkPaths) {
    // Existing drive roots succeed with and without the backslash.
    EXPECT_TRUE(ForceDirectories("C:\\"));
    EXPECT_TRUE(ForceDirectories("C:"));
    // AbsentDrive gives an empty string when no unused letter is found; the check is then skipped.
    if (const std::string absent = test::AbsentDrive(); !absent.empty()) {
        EXPECT_FALSE(ForceDirectories(absent + "\\data\\sub"));
    }
    EXPECT_FALSE(ForceDirectories("\\\\no-such-server-for-corvane\\share\\folder"));

    test::TempDir dir;
    const std::string share = test::TestShareFolder(dir.path());
    if (share.empty()) GTEST_SKIP() << "no writable network share (test.sh gives Wine one)";
    // The process id keeps concurrent test runs from sharing one folder on the share.
    const std::string folder = share + "\\corvane-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(ForceDirectories(folder + "\\a\\b"));
    EXPECT_NE(Attributes(folder + "\\a\\b"), INVALID_FILE_ATTRIBUTES);
    // Removed innermost first, because RemoveDir refuses folders that are not empty.
    EXPECT_TRUE(RemoveDir(folder + "\\a\\b"));
    EXPECT_TRUE(RemoveDir(folder + "\\a"));
    EXPECT_TRUE(RemoveDir(folder));
}

TEST(WindowsFolders, CopyFolderAttributesCarriesTheHiddenAttribute) {
    test::TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(test::W(dir / "from").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(test::W(dir / "to").c_str(), nullptr));
    ASSERT_TRUE(SetAttributes(dir / "from", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CopyFolderAttributes(dir / "from", dir / "to"));
    // Exact equality: the directory bit plus hidden, with no other attribute carried over.
    EXPECT_EQ(Attributes(dir / "to"),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
}

}  // namespace
}  // namespace corvane::platform
