#include "platform/paths.h"
#include "platform/utf.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::platform {
namespace {

constexpr char S = kPathSeparator;

TEST(Paths, JoinAndDropUseExactlyOneSeparator) {
    const std::string root = std::string("r") + S;
    EXPECT_EQ(JoinPath("a", "b"), std::string("a") + S + "b");
    EXPECT_EQ(JoinPath(root, "b"), root + "b");
    EXPECT_EQ(DropTrailingSeparator(root), "r");
    EXPECT_EQ(DropTrailingSeparator(std::string(1, S)), "");
    EXPECT_EQ(DropTrailingSeparator("r"), "r");
    // Only one separator goes.
    EXPECT_EQ(DropTrailingSeparator(root + S), root);
    // A dropped root joins back to the same child spelling.
    EXPECT_EQ(JoinPath(DropTrailingSeparator(std::string(1, S)), "x"), std::string(1, S) + "x");
}

TEST(Paths, FileNameAndParent) {
    const std::string p = std::string("a") + S + "b" + S + "c.txt";
    EXPECT_EQ(FileName(p), "c.txt");
    EXPECT_EQ(ParentFolder(p), std::string("a") + S + "b");
    EXPECT_EQ(FileName("plain"), "plain");
    EXPECT_EQ(ParentFolder("plain"), "");
}

TEST(Paths, NameOrderIgnoresLetterCaseThenTakesTheBytes) {
    const std::vector<std::string> ordered = {
        "",  "-x", "1",   "10", "2",  "A",   "a",  "a-b", "aB", "ab",       "Abc",
        "B", "b",  "f13", "F2", "f2", "f22", "f4", "z",   "_",  "\xc3\x84", "\xc3\xa4"};
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_FALSE(NameLess(ordered[i], ordered[i])) << ordered[i];
        for (size_t j = i + 1; j < ordered.size(); ++j) {
            EXPECT_TRUE(NameLess(ordered[i], ordered[j])) << ordered[i] << " < " << ordered[j];
            EXPECT_FALSE(NameLess(ordered[j], ordered[i])) << ordered[j] << " < " << ordered[i];
        }
    }
}

// Two folders overlap when a job that reads one and writes the other would touch what it reads.
TEST(Paths, FoldersOverlapAfterLinksAreResolved) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir / "data/photos");
    fs::create_directories(dir / "data2");
    fs::create_directories(dir / "backup");
    // A link that leads into the source from elsewhere, as a mount point or a shortcut does.
    bool links = true;
    try {
        fs::create_directory_symlink(dir / "data/photos", dir / "backup/shortcut");
    } catch (const fs::filesystem_error&) {
        links = false;  // Windows without the right to make links
    }
    const std::string up = std::string(1, S) + "..";
    const std::string here = std::string(1, S) + ".";

    struct Case {
        std::string a, b;
        FolderRelation relation;
        bool needsLink = false;
    };
    const Case cases[] = {
        {dir / "data", dir / "data", FolderRelation::Same},
        {dir / "data", dir / "data" + std::string(1, S), FolderRelation::Same},
        {dir / "data", dir / "data/photos" + up, FolderRelation::Same},
        {dir / "data", dir / "data" + here, FolderRelation::Same},
        {dir / "data", dir / "data/photos", FolderRelation::SecondInsideFirst},
        {dir / "data/photos", dir / "data", FolderRelation::FirstInsideSecond},
        // A folder that does not exist yet is placed by its name.
        {dir / "data", dir / "data/backup/new", FolderRelation::SecondInsideFirst},
        // A common beginning of the names is no overlap.
        {dir / "data", dir / "data2", FolderRelation::Apart},
        {dir / "data", dir / "backup", FolderRelation::Apart},
        {dir / "data/photos", dir / "backup/shortcut", FolderRelation::Same, true},
        {dir / "data", dir / "backup/shortcut/new", FolderRelation::SecondInsideFirst, true},
        {dir / "backup/shortcut" + up, dir / "data", FolderRelation::Same, true},
    };
    for (const Case& c : cases) {
        if (c.needsLink && !links) continue;
        SCOPED_TRACE(c.a + " | " + c.b);
        EXPECT_EQ(RelateFolders(c.a, c.b), c.relation);
        EXPECT_EQ(FoldersOverlap(c.a, c.b), c.relation != FolderRelation::Apart);
        EXPECT_EQ(FoldersOverlap(c.b, c.a), c.relation != FolderRelation::Apart);
    }
    // The root folder holds everything.
    const std::string root = dir.path().substr(0, dir.path().find(S) + 1);
    EXPECT_EQ(RelateFolders(root, dir.path()), FolderRelation::SecondInsideFirst);
}

TEST(Paths, PathWithinComparesWholeNames) {
    const std::string a = std::string(1, S) + "a";
    EXPECT_TRUE(PathWithin(a, a));
    EXPECT_TRUE(PathWithin(a + S + "b", a));
    EXPECT_TRUE(PathWithin(a + S + "b", a + S));
    EXPECT_FALSE(PathWithin(a + "b", a));
    EXPECT_FALSE(PathWithin(a, a + S + "b"));
    EXPECT_TRUE(PathWithin(a, ""));  // the root folder given without its separator
}

TEST(Utf, RoundTripsOutsideTheBasicPlane) {
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A, e-acute, euro, emoji
    const std::u16string wide = Utf8ToUtf16(text);
    ASSERT_EQ(wide.size(), 5u);  // the emoji takes two code units
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[1], 0x00E9);
    EXPECT_EQ(wide[2], 0x20AC);
    EXPECT_EQ(wide[3], 0xD83D);
    EXPECT_EQ(wide[4], 0xDE00);
    EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, BrokenBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              (std::u16string{u'a', 0xFFFD, u'b'}));
    EXPECT_EQ(Utf8ToUtf16("\xC3"), (std::u16string{0xFFFD}));
}

}  // namespace
}  // namespace corvane::platform
