/*
 * Tests how the engine scans two folder trees. ScanTarget walks the target and lists its folders
 * and files as deletion candidates. CompareSource then walks the source: it takes each counterpart
 * it finds off those lists, sorts source files into copy or replace lists, and lists target
 * folders to create. The Scanner fixture makes empty src and dst folders in a temporary directory
 * and builds the expected paths and pair texts from them. Further tests cover time comparison at
 * coarse granularities, the transfer walk, the record-merging collection checked against a plain
 * listing, and folder reachability.
 */
#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"
#include "recorder.h"
#include "support/filetime.h"
#include "support/tempdir.h"

namespace corvane::engine {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;

// Takes the list by value and sorts the copy, for checks where the walk's order among siblings is
// not what is tested.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Each test gets a fresh temporary directory; dir must stay declared before src and dst, which are
// initialised from it.
class Scanner : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    JobState state;
    std::string src = dir / "src";
    std::string dst = dir / "dst";

    // Both roots exist and are empty, so each test fills only what it needs and ScanTarget always
    // finds its root.
    void SetUp() override {
        fs::create_directory(src);
        fs::create_directory(dst);
    }
    // S and T turn a path relative to the source or target root, written with '/', into a full
    // path under that root.
    std::string S(std::string_view rel) { return dir / ("src/" + std::string(rel)); }
    std::string T(std::string_view rel) { return dir / ("dst/" + std::string(rel)); }
    // The text one line of the copy, replace or move lists holds for a source file and its target
    // counterpart.
    std::string Pair(std::string_view rel) { return PairText(S(rel), T(rel)); }
    // The target walk comes first: CompareSource takes counterparts off the deletion lists that
    // ScanTarget filled.
    void Compare() {
        ScanTarget(state, dst);
        CompareSource(state, src, dst);
    }
};

// The comparison rule: same size and same time to the millisecond is the same file.
TEST_F(Scanner, ComparisonRule) {
    // One source file "abc" (3 bytes) at time t is compared with a target file of the given size
    // and time; copied, replaced and newer are the expected outcomes.
    struct Case {
        const char* what;
        int targetSize;  // -1: no target file
        std::int64_t targetMs;
        bool copied, replaced, newer;
    };
    const std::int64_t t = 1600000000000;
    const Case cases[] = {
        {"no counterpart", -1, 0, true, false, false},
        {"same size and time", 3, t, false, false, false},
        {"size differs", 4, t, false, true, false},
        {"target 1 ms newer", 3, t + 1, false, true, true},
        {"target 1 ms older", 3, t - 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory and state, so no list or counter carries over from the
        // previous case.
        corvane::test::TempDir d;
        JobState s;
        MakeFile(d / "src/f", "abc", t);
        fs::create_directory(d / "dst");
        if (c.targetSize >= 0) MakeFile(d / "dst/f", std::string(c.targetSize, 'x'), c.targetMs);
        ScanTarget(s, d / "dst");
        CompareSource(s, d / "src", d / "dst");
        const std::string pair = PairText(d / "src/f", d / "dst/f");
        EXPECT_EQ(s.filesToCopy.Lines(),
                  c.copied ? std::vector<std::string>{pair} : std::vector<std::string>{});
        EXPECT_EQ(s.filesToReplace.Lines(),
                  c.replaced ? std::vector<std::string>{pair} : std::vector<std::string>{});
        // Only a replaced target that is newer than its source sets the flag: at t + 1 it is set,
        // while at t - 1 the file is still replaced without it.
        EXPECT_EQ(s.overwritesOrDeletes, c.newer);
        EXPECT_TRUE(s.filesToDelete.Empty());
        // The byte counts come from the source, so a 4-byte target that is replaced still adds 3.
        EXPECT_EQ(s.copyBytes, c.copied ? 3.0 : 0.0);
        EXPECT_EQ(s.replaceBytes, c.replaced ? 3.0 : 0.0);  // the source file's size
    }
}

// The two times differ by 0.8 ms inside one millisecond, and the comparison must treat the files
// as the same.
TEST_F(Scanner, PartsOfAMillisecondDoNotCount) {
    MakeFile(S("f"), "abc");
    MakeFile(T("f"), "abc");
    // Times here are in nanoseconds: base is 1600000000000 ms exactly. With the fractions dropped,
    // base + 0.1 ms and base + 0.9 ms fall in the same millisecond; rounded, they would be 1 ms
    // apart.
    const std::int64_t base = 1600000000000000000;  // a whole millisecond
    corvane::test::SetLastWriteTimeNs(S("f"), base + 100000);
    corvane::test::SetLastWriteTimeNs(T("f"), base + 900000);
    Compare();
    EXPECT_TRUE(state.filesToReplace.Empty());
    EXPECT_TRUE(state.filesToCopy.Empty());
}

// Times compared at each granularity a file system may keep: target time, source time, the
// step, and whether they are the same and whether the target is older.
TEST(TimeComparison, AtEachGranularity) {
    // Times are in milliseconds; a step of 0 means every millisecond counts.
    struct Case {
        std::int64_t target, source, step;
        bool same, older;
    };
    // Every case fits one rule: two times are the same when they differ by less than the step (or
    // are equal at step 0), and the target is older when it is earlier and not the same. For
    // example, 11999 and 12999 at a step of 1000 differ by exactly 1000, so they are not the same,
    // and the target is older.
    const Case cases[] = {
        // To the millisecond (NTFS, ext4, most local disks): every millisecond counts.
        {1000, 1000, 0, true, false},
        {999, 1000, 0, false, true},
        {1001, 1000, 0, false, false},
        {999, 1000, 1, false, true},
        // exFAT's 10 ms.
        {1000, 1009, 10, true, false},
        {1010, 1000, 10, false, false},
        {990, 1000, 10, false, true},
        // Whole seconds, cut off: 12.999 s kept as 12 s.
        {12000, 12999, 1000, true, false},
        {11999, 12999, 1000, false, true},
        {13000, 12999, 1000, true, false},
        // FAT's 2 seconds, rounded down or up: 13.5 s kept as 12 s or as 14 s.
        {12000, 13500, 2000, true, false},
        {14000, 13500, 2000, true, false},
        {11500, 13500, 2000, false, true},
        {15500, 13500, 2000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " vs " + std::to_string(c.source) + " at " +
                     std::to_string(c.step));
        EXPECT_EQ(SameTime(c.target, c.source, c.step), c.same);
        // SameTime is checked both ways round, so it must be symmetric; OlderTime is directional
        // and is checked only with the target first.
        EXPECT_EQ(SameTime(c.source, c.target, c.step), c.same);
        EXPECT_EQ(OlderTime(c.target, c.source, c.step), c.older);
    }
}

// Source-only folders a and a/b must be created, parent before child; target-only x and x/y must
// be deleted with their file. The common folder is matched and appears on no list.
TEST_F(Scanner, FoldersOnlyOnOneSide) {
    MakeFile(S("a/b/f"), "12345");
    MakeFile(S("common/g"), "1");
    MakeFile(T("common/g"), "1");
    MakeFile(T("x/y/old"), "1234567");
    Compare();
    EXPECT_EQ(state.foldersToCreate.Lines(), (std::vector<std::string>{T("a"), T("a/b")}));
    EXPECT_EQ(state.filesToCopy.Lines(), std::vector<std::string>{Pair("a/b/f")});
    EXPECT_EQ(state.foldersToDelete.Lines(), (std::vector<std::string>{T("x"), T("x/y")}));
    EXPECT_EQ(state.filesToDelete.Lines(), std::vector<std::string>{T("x/y/old")});
    EXPECT_FALSE(state.overwritesOrDeletes);  // the collection, not the walk, sets it for deletions

    // The counts include every folder but not the roots: a, a/b and common on the source side;
    // common, x and x/y on the target side. Bytes are 5 + 1 on the source side and 1 + 7 on the
    // target side.
    EXPECT_EQ(state.sourceFolders, 3);
    EXPECT_EQ(state.sourceFiles, 2);
    EXPECT_EQ(state.targetFolders, 3);
    EXPECT_EQ(state.targetFiles, 2);
    EXPECT_EQ(state.sourceBytes, 6.0);
    EXPECT_EQ(state.targetBytes, 8.0);
}

// Folders named RECYCLER or System Volume Information are skipped on both sides, so neither one is
// created or deleted.
TEST_F(Scanner, PassesOverReservedNamesButWalksDotFiles) {
    for (const char* name : {"RECYCLER", "System Volume Information"}) {
        MakeFile(S(std::string(name) + "/f"), "x");
        MakeFile(T(std::string(name) + "/g"), "x");
    }
    // In a folder of its own: where names ignore case, it would be RECYCLER itself.
    MakeFile(S("other/Recycler/f"), "x");
    // A dot at the start of a name hides nothing from the walk: .hidden and its file are copied
    // like any other.
    MakeFile(S(".hidden/.dotfile"), "x");
    Compare();
    EXPECT_TRUE(state.foldersToDelete.Empty());
    EXPECT_TRUE(state.filesToDelete.Empty());
    EXPECT_EQ(Sorted(state.foldersToCreate.Lines()),
              Sorted({T(".hidden"), T("other"), T("other/Recycler")}));
    EXPECT_EQ(Sorted(state.filesToCopy.Lines()),
              Sorted({Pair(".hidden/.dotfile"), Pair("other/Recycler/f")}));
}

// The target folder f and its contents go to the deletion lists, and the source file f is copied
// as new rather than replacing the folder.
TEST_F(Scanner, AFolderWhereTheSourceHasAFile) {
    MakeFile(S("f"), "x");
    MakeFile(T("f/inner"), "y");
    Compare();
    EXPECT_EQ(state.filesToCopy.Lines(), std::vector<std::string>{Pair("f")});
    EXPECT_EQ(state.foldersToDelete.Lines(), std::vector<std::string>{T("f")});
    EXPECT_EQ(state.filesToDelete.Lines(), std::vector<std::string>{T("f/inner")});
}

// Without a target walk before it, the comparison asks the file system for every counterpart;
// the result must be the same as with one.
TEST_F(Scanner, CounterpartsAreFoundWithoutATargetWalkToo) {
    MakeFile(S("same"), "abc");
    MakeFile(T("same"), "abc");
    MakeFile(S("sub/changed"), "abc");
    MakeFile(T("sub/changed"), "abcd");
    MakeFile(S("new/n"), "n");
    CompareSource(state, src, dst);
    // The unchanged file "same" is on neither list; only the changed size and the new file are.
    EXPECT_EQ(state.filesToReplace.Lines(), std::vector<std::string>{Pair("sub/changed")});
    EXPECT_EQ(state.filesToCopy.Lines(), std::vector<std::string>{Pair("new/n")});
}

// The target root does not exist, so the target walk finds nothing. Every source folder must then
// be created and every file copied; the root itself is not on the create list.
TEST_F(Scanner, AMissingTargetFolderTakesEverything) {
    MakeFile(S("a/f"), "x");
    MakeFile(S("g"), "y");
    const std::string missing = dir / "nothing/here";
    ScanTarget(state, missing);
    CompareSource(state, src, missing);
    const std::string a = platform::JoinPath(missing, "a");
    EXPECT_EQ(state.foldersToCreate.Lines(), std::vector<std::string>{a});
    EXPECT_EQ(Sorted(state.filesToCopy.Lines()),
              Sorted({PairText(S("a/f"), platform::JoinPath(a, "f")),
                      PairText(S("g"), platform::JoinPath(missing, "g"))}));
}

// The pair must equal Pair("f"), which is built without the trailing separator, so no doubled
// separator reaches the lists.
TEST_F(Scanner, ATrailingSeparatorIsDroppedFromTheRoots) {
    MakeFile(S("f"), "x");
    const char sep = platform::kPathSeparator;
    ScanTarget(state, dst + sep);
    CompareSource(state, src + sep, dst + sep);
    EXPECT_EQ(state.filesToCopy.Lines(), std::vector<std::string>{Pair("f")});
}

// Two target walks into one state list folder d once but list its file twice; targetFolders counts
// d on both walks.
TEST_F(Scanner, TargetFoldersAreListedOnceAndFilesForEveryWalk) {
    MakeFile(T("d/f"), "x");
    ScanTarget(state, dst);
    ScanTarget(state, dst);
    EXPECT_EQ(state.foldersToDelete.Lines(), std::vector<std::string>{T("d")});
    EXPECT_EQ(state.filesToDelete.Lines(), (std::vector<std::string>{T("d/f"), T("d/f")}));
    EXPECT_EQ(state.targetFolders, 2);
    // Found again, the file removes only the first of its two lines.
    MakeFile(S("d/f"), "x");
    // The source walk finds d/f and takes off one line only, and takes d off the folder list.
    CompareSource(state, src, dst);
    EXPECT_EQ(state.filesToDelete.Lines(), std::vector<std::string>{T("d/f")});
    EXPECT_TRUE(state.foldersToDelete.Empty());
}

// The transfer walk takes a file only when it has no counterpart or the target is strictly older;
// a differing size alone, or a newer target, leaves it out. Option 0 puts taken files on the copy
// list and options 1 and 2 on the move list.
TEST_F(Scanner, TransferSelectsNewAndNewerFiles) {
    struct Case {
        const char* what;
        int targetSize;
        std::int64_t targetMs;
        bool taken;
    };
    const std::int64_t t = 1600000000000;
    const Case cases[] = {
        {"no counterpart", -1, 0, true},
        {"target 1 ms older", 3, t - 1, true},
        {"same time, other size", 5, t, false},
        {"target newer", 3, t + 1, false},
    };
    // Whichever option is used, the taken file counts in copyBytes, and nothing is ever replaced
    // or deleted.
    for (std::uint8_t option : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", option " + std::to_string(option));
            corvane::test::TempDir d;
            JobState s;
            MakeFile(d / "src/f", "abc", t);
            fs::create_directory(d / "dst");
            if (c.targetSize >= 0)
                MakeFile(d / "dst/f", std::string(c.targetSize, 'x'), c.targetMs);
            ScanTarget(s, d / "dst");
            ScanTransferSource(s, d / "src", d / "dst", option);
            const std::vector<std::string> taken{PairText(d / "src/f", d / "dst/f")};
            const std::vector<std::string> none;
            EXPECT_EQ(s.filesToCopy.Lines(), c.taken && option == 0 ? taken : none);
            EXPECT_EQ(s.filesToMove.Lines(), c.taken && option != 0 ? taken : none);
            EXPECT_TRUE(s.filesToReplace.Empty());
            EXPECT_TRUE(s.filesToDelete.Empty());
            EXPECT_FALSE(s.overwritesOrDeletes);
            EXPECT_EQ(s.copyBytes, c.taken ? 3.0 : 0.0);
        }
    }
}

// The collection merges a record of each side; what it finds must be what listing the whole
// target and taking off what the source has finds, in the same order.
TEST(ComparisonOfRecords, FindsWhatListingTheWholeTargetFinds) {
    // Items are created under a root; bytes and ms default to a one-byte file at t, so only the
    // fields a case changes are written.
    struct Item {
        const char* path;  // a trailing "/" makes an empty folder
        const char* bytes = "1";
        std::int64_t ms = 1600000000000;
    };
    struct Case {
        const char* what;
        std::vector<Item> source, target;
    };
    const std::int64_t t = 1600000000000;
    // The cases mix same and changed files, one-sided folders, files against folders, and names
    // whose order depends on case, punctuation and non-ASCII bytes.
    const Case cases[] = {
        {"same, changed, older, newer, new and extra files at two depths",
         {{"same"},
          {"size", "12"},
          {"older", "1", t + 5},
          {"newer", "1", t - 5},
          {"new"},
          {"sub/same"},
          {"sub/new"}},
         {{"same"}, {"size", "123"}, {"older"}, {"newer"}, {"extra"}, {"sub/same"}, {"sub/extra"}}},
        {"folders on one side only, with and without contents",
         {{"a/b/f"}, {"empty/"}, {"both/"}},
         {{"x/y/old"}, {"x/z/"}, {"gone/"}, {"both/"}, {"both/inner/deep/f"}}},
        {"a file where the other side has a folder",
         {{"f"}, {"d/inner"}, {"e/"}},
         {{"f/inner"}, {"f/g/h"}, {"d"}, {"e"}}},
        {"names in every order: case, punctuation, beyond ASCII",
         {{"B"}, {"a"}, {"_u"}, {"\xc3\xa9"}, {"m/n"}, {"Z"}},
         {{"b"}, {"A"}, {"_u", "22"}, {"\xc3\xa9", "22"}, {"z\xc3\xa9/f"}, {"M/o"}, {"~"}}},
        {"only the target has a tree", {}, {{"t/u/v/w/f"}, {"t/u/g"}, {"t/h"}, {"u"}}},
        {"only the source has a tree", {{"a/b/c/f"}, {"g"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::test::TempDir d;
        const std::string src = d / "src";
        const std::string dst = d / "dst";
        // Both sides are built the same way; a side with no items still gets its root folder.
        for (const auto& [root, items] : {std::pair{src, c.source}, std::pair{dst, c.target}}) {
            fs::create_directories(root);
            for (const Item& item : items) {
                const std::string path = platform::JoinPath(root, item.path);
                if (path.back() == '/')
                    fs::create_directories(path);
                else
                    MakeFile(path, item.bytes, item.ms);
            }
        }
        // The whole comparison, including the order of lines, is done by
        // ExpectRecordsCompareAsListings.
        test::ExpectRecordsCompareAsListings(src, dst);
    }
}

// FolderReachable is true for a folder that does not exist yet, but ReadFolderReachable needs an
// existing folder and rejects a plain file. Both reject an empty path.
TEST(Reachability, ReadFoldersMustExistWrittenFoldersNeedOnlyTheirDrive) {
    corvane::test::TempDir dir;
    fs::create_directory(dir / "here");
    test::MakeFile(dir / "file", "x");
    EXPECT_TRUE(FolderReachable(dir / "here"));
    EXPECT_TRUE(FolderReachable(dir / "missing"));
    EXPECT_TRUE(ReadFolderReachable(dir / "here"));
    EXPECT_FALSE(ReadFolderReachable(dir / "missing"));
    EXPECT_FALSE(ReadFolderReachable(dir / "file"));
    EXPECT_FALSE(ReadFolderReachable(""));
    EXPECT_FALSE(FolderReachable(""));
    EXPECT_FALSE(fs::exists(dir / "missing"));  // the test creates nothing
}

}  // namespace
}  // namespace corvane::engine
