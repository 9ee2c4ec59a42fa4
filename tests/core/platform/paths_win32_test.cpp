// Windows path rules (Windows and Wine alike).
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/error.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "support/tempdir.h"

namespace corvane::platform {
namespace {

// PathsEqual and PathKey must agree: two paths are equal exactly when their keys are equal.
// Folding is one character for one character across scripts; separators and trailing backslashes
// are not normalised.
TEST(WindowsPaths, CompareWithoutRegardToLetterCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"C:\\Data\\File.TXT", "c:\\data\\file.txt", true},
        {"C:\\Data", "C:\\Data\\", false},
        {"C:\\Data", "C:/Data", false},
        {"C:\\\xC3\xA4rger", "C:\\\xC3\x84RGER", true},          // a-umlaut / A-umlaut
        {"C:\\\xCE\xB1\xCE\xB2", "C:\\\xCE\x91\xCE\x92", true},  // Greek alpha beta
        {"C:\\\xD0\xB4\xD0\xB0", "C:\\\xD0\x94\xD0\x90", true},  // Cyrillic
        {"C:\\stra\xC3\x9F"
         "e",
         "C:\\STRASSE", false},                                  // no multi-character folding
        {"C:\\e\xCC\x81", "C:\\\xC3\xA9", false},                // no normalisation
        {"C:\\\xF0\x9F\x98\x80", "C:\\\xF0\x9F\x98\x80", true},  // outside the basic plane
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathsEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        // PathKey gives the same key exactly when PathsEqual says equal, so it can serve as a map
        // key.
        EXPECT_EQ(PathKey(c.a) == PathKey(c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(WindowsPaths, AFolderQualifiesWhenItHoldsABackslash) {
    // A drive root qualifies and a bare drive does not; a forward slash does not count as the
    // separator.
    EXPECT_TRUE(IsQualifiedFolder("C:\\"));
    EXPECT_TRUE(IsQualifiedFolder("\\\\server\\share"));
    EXPECT_FALSE(IsQualifiedFolder("C:"));
    EXPECT_FALSE(IsQualifiedFolder("Documents"));
    EXPECT_FALSE(IsQualifiedFolder("C:/Data"));
}

TEST(WindowsPaths, DriveRootDropsItsBackslashAndJoinsBackToOne) {
    EXPECT_EQ(DropTrailingSeparator("D:\\"), "D:");
    // The dropped drive root joins back with exactly one backslash, the same as a folder that had
    // one.
    EXPECT_EQ(JoinPath(DropTrailingSeparator("D:\\"), "name"), "D:\\name");
    EXPECT_EQ(JoinPath(DropTrailingSeparator("D:\\Data\\"), "name"), "D:\\Data\\name");
}

TEST(WindowsErrors, TheSystemsTextWithoutItsLineEnd) {
    const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    // A code with no message falls back to "error" and the decimal value: 0x7FFFFFF0 is
    // 2147483632.
    EXPECT_EQ(SystemErrorText(0x7FFFFFF0), "error 2147483632");  // no such message
}

TEST(WindowsFolders, ProgramFolderLiesInTheDocumentsFolder) {
    const std::string documents = DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_TRUE(DirectoryExists(documents));
    // The program folder is the documents folder plus the fixed name, joined with one backslash.
    EXPECT_EQ(ProgramFolder(), documents + "\\Corvane");
}

TEST(WindowsFolders, ExistenceAndCreationWithNamesOutsideTheCodePage) {
    test::TempDir dir;
    // Greek and an emoji: not in any ANSI code page, so only the wide calls reach them.
    const std::string folder = dir / "\xCE\xB1\xF0\x9F\x98\x80";
    EXPECT_FALSE(DirectoryExists(folder));
    ASSERT_TRUE(CreateFolder(folder));
    // CreateFolder fails when the folder already exists.
    EXPECT_FALSE(CreateFolder(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(folder));
    // The key spelling of the name still finds the folder.
    EXPECT_TRUE(DirectoryExists(PathKey(folder)));  // the file system ignores case as well

    const std::string file = folder + "\\\xD0\xB4.txt";
    test::WriteFile(file, "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    // CreateFolder makes no missing parents, so a child of a missing folder fails.
    EXPECT_FALSE(CreateFolder(dir / "missing\\child"));
}

}  // namespace
}  // namespace corvane::platform
