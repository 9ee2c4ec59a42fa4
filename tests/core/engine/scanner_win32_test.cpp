// The walks on Windows paths: drive roots, letter case, attributes and the reachability test.
// Windows and Wine alike, with the drive and share that test.sh maps under Wine.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scanner.h"
#include "platform/folders.h"
#include "recorder.h"
#include "support/tempdir.h"
#include "support/win32.h"

namespace corvane::engine {
namespace {

using corvane::test::SetAttributes;
using test::MakeFile;
using Lines = std::vector<std::string>;

// Sorts a copy, for checks where the walk's order among siblings is not what is tested.
Lines Sorted(Lines v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The root has a backslash of its own, so the lines must read root + "sub", with no second
// backslash.
TEST(WindowsScanner, ADriveRootIsListedWithOneBackslash) {
    corvane::test::TestDrive drive;
    if (drive.drive().empty()) GTEST_SKIP() << "no test drive (test.sh maps one under Wine)";
    // The test drive is a real drive root, so it has to be written to directly.
    const std::string root = drive.drive() + "\\";
    MakeFile(root + "a.txt", "1");
    MakeFile(root + "sub\\b.txt", "22");

    JobState state;
    ScanTarget(state, root);
    EXPECT_EQ(state.foldersToDelete.Lines(), Lines{root + "sub"});
    EXPECT_EQ(Sorted(state.filesToDelete.Lines()), (Lines{root + "a.txt", root + "sub\\b.txt"}));

    // The same root as a source: the pairs name it the same way.
    corvane::test::TempDir dir;
    JobState copy;
    // No target walk here: the empty temporary folder is the target, and every file of the drive
    // is copied.
    CompareSource(copy, root, dir.path());
    EXPECT_EQ(Sorted(copy.filesToCopy.Lines()),
              (Lines{PairText(root + "a.txt", dir / "a.txt"),
                     PairText(root + "sub\\b.txt", dir / "sub\\b.txt")}));
}

// Sub, sub and SUB are the same folder here, so nothing is created, deleted or copied. Only the
// file whose size differs is replaced.
TEST(WindowsScanner, CounterpartsAreFoundWithoutRegardToLetterCase) {
    corvane::test::TempDir dir;
    MakeFile(dir / "src/Sub/Same.TXT", "same");
    MakeFile(dir / "dst/sub/same.txt", "same");
    MakeFile(dir / "src/Sub/Changed.txt", "new");
    MakeFile(dir / "dst/SUB/CHANGED.TXT", "old!");

    JobState state;
    ScanTarget(state, dir / "dst");
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_TRUE(state.foldersToCreate.Empty());
    EXPECT_TRUE(state.foldersToDelete.Empty());
    EXPECT_TRUE(state.filesToDelete.Empty());
    EXPECT_TRUE(state.filesToCopy.Empty());
    // The pair line spells both sides as the source does.
    EXPECT_EQ(state.filesToReplace.Lines(),
              Lines{PairText(dir / "src/Sub/Changed.txt", dir / "dst/Sub/Changed.txt")});
}

// Entries with the system attribute are skipped on both sides; hidden ones are walked like any
// other.
TEST(WindowsScanner, SystemEntriesArePassedOverOnBothSidesHiddenOnesWalked) {
    corvane::test::TempDir dir;
    MakeFile(dir / "src/hidden.txt", "h");
    MakeFile(dir / "src/hidden folder/inner.txt", "i");
    MakeFile(dir / "src/system.txt", "s");
    MakeFile(dir / "src/system folder/inner.txt", "i");
    MakeFile(dir / "src/clash.txt", "c");
    MakeFile(dir / "dst/system-only.txt", "t");
    MakeFile(dir / "dst/clash.txt", "c");
    ASSERT_TRUE(SetAttributes(dir / "src/hidden.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(dir / "src/hidden folder", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetAttributes(dir / "src/system.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(dir / "src/system folder", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(dir / "dst/system-only.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetAttributes(dir / "dst/clash.txt", FILE_ATTRIBUTE_SYSTEM));

    JobState state;
    ScanTarget(state, dir / "dst");
    // ScanTarget skipped both system files in dst, so even clash.txt is not a deletion candidate.
    EXPECT_TRUE(state.filesToDelete.Empty());  // system files are never deletion candidates
    CompareSource(state, dir / "src", dir / "dst");
    EXPECT_EQ(state.foldersToCreate.Lines(), Lines{dir / "dst/hidden folder"});
    // A system file of the same name on the target side counts as absent.
    EXPECT_EQ(
        Sorted(state.filesToCopy.Lines()),
        Sorted({PairText(dir / "src/hidden.txt", dir / "dst/hidden.txt"),
                PairText(dir / "src/hidden folder/inner.txt", dir / "dst/hidden folder/inner.txt"),
                PairText(dir / "src/clash.txt", dir / "dst/clash.txt")}));
    // These counts take in only what was walked: hidden.txt, the inner file of the hidden folder
    // and clash.txt; the hidden folder is the only folder.
    EXPECT_EQ(state.sourceFiles, 3);
    EXPECT_EQ(state.sourceFolders, 1);
}

// For a local path, only the drive has to be present; the folder itself may be missing and is not
// created.
TEST(WindowsScanner, FolderReachableOnDrives) {
    corvane::test::TempDir dir;
    const std::string missing = dir / "missing/deeper";
    EXPECT_TRUE(FolderReachable(missing));                     // a present drive is enough
    EXPECT_FALSE(platform::DirectoryExists(dir / "missing"));  // and nothing is created
    EXPECT_TRUE(FolderReachable("c:\\"));
    EXPECT_TRUE(FolderReachable("\\\\?\\C:\\Data"));
    const std::string absent = corvane::test::AbsentDrive();
    ASSERT_FALSE(absent.empty());
    EXPECT_FALSE(FolderReachable(absent + "\\Data"));
    // A relative path has no drive, so it is not reachable.
    EXPECT_FALSE(FolderReachable("Data\\Sub"));
    EXPECT_FALSE(FolderReachable(""));
}

// On a network share, FolderReachable creates the missing folders; a server that cannot be found
// gives false.
TEST(WindowsScanner, FolderReachableCreatesAMissingNetworkFolder) {
    EXPECT_FALSE(FolderReachable("\\\\no-such-server-for-corvane\\share\\folder"));
    corvane::test::TempDir dir;
    const std::string share = corvane::test::TestShareFolder(dir.path());
    if (share.empty()) GTEST_SKIP() << "no writable network share (test.sh gives Wine one)";
    // The process id gives this run a top folder of its own on the shared folder.
    const std::string top = share + "\\corvane-" + std::to_string(GetCurrentProcessId());
    const std::string folder = top + "\\new\\folder";
    EXPECT_TRUE(FolderReachable(folder));
    EXPECT_TRUE(platform::DirectoryExists(folder));
    EXPECT_TRUE(FolderReachable(folder));  // and now it exists
    // RemoveDirectoryW only removes empty folders, so these go deepest first.
    RemoveDirectoryW(corvane::test::W(folder).c_str());
    RemoveDirectoryW(corvane::test::W(top + "\\new").c_str());
    RemoveDirectoryW(corvane::test::W(top).c_str());
}

}  // namespace
}  // namespace corvane::engine
