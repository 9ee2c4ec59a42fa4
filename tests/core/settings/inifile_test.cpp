/*
 * Tests the INI reader and writer. Text is parsed from lines with FromLines or from a file with
 * Load. Get looks up a value by section and name. Set changes the lines in place, and Save writes
 * them out with CRLF endings.
 */
#include "platform/error.h"
#include "settings/inifile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace corvane::settings {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A lookup ignores case and takes the first section and the first key of a name. Spaces around
// names and values are trimmed, and one pair of quotes is removed. A comment line, even one
// holding '=', gives no entry.
TEST(IniFile, FindsNamesWithoutRegardToCaseAndTakesTheFirst) {
    const IniFile file = IniFile::FromLines({
        "; a comment=with an equals sign",
        "[position]",
        "  TOP = 5 ",
        "top=6",
        "[Position]",
        "Left=9",
        "[Other]",
        "Quoted=\"  x \"",
        "Single='y'",
        "NoValue",
    });
    EXPECT_EQ(file.Get("Position", "Top"), "5");
    EXPECT_EQ(file.Get("POSITION", "tOp"), "5");
    // The second section of the same name is never looked at.
    EXPECT_EQ(file.Get("Position", "Left"), std::nullopt);
    EXPECT_EQ(file.Get("Other", "Quoted"), "  x ");
    EXPECT_EQ(file.Get("Other", "Single"), "y");
    // A line with no '=' holds no value.
    EXPECT_EQ(file.Get("Other", "NoValue"), std::nullopt);
    EXPECT_EQ(file.Get("Missing", "Top"), std::nullopt);
    EXPECT_EQ(file.Get("Position", "Missing"), std::nullopt);
}

// Values are cut to 2047 UTF-16 code units, counted as text rather than bytes.
TEST(IniFile, CutsLongValuesAt2047CodeUnits) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 code units
    const IniFile file = IniFile::FromLines({
        "[S]",
        "Long=" + std::string(3000, 'a'),
        "Exact=" + std::string(2047, 'b'),
        "Pair=" + std::string(2046, 'c') + emoji,
    });
    EXPECT_EQ(file.Get("S", "Long"), std::string(2047, 'a'));
    EXPECT_EQ(file.Get("S", "Exact"), std::string(2047, 'b'));
    // The pair does not fit whole, and half of it is no character.
    EXPECT_EQ(file.Get("S", "Pair"), std::string(2046, 'c'));
}

// Set rewrites the first matching line with the name spelled as given, so "top=5" becomes "Top=7",
// while the section header keeps its case. A new key goes after the section's last entry and
// before its blank line. A new section goes to the end. A value with outer spaces is written in
// quotes, so a read gives the spaces back.
TEST(IniFile, KeepsWhatItDoesNotKnowAndAppendsWhatIsNew) {
    IniFile file = IniFile::FromLines({
        "; written by hand",
        "[position]",
        "top=5",
        "Custom=keep me",
        "",
        "[Unknown]",
        "a=b",
    });
    file.Set("Position", "Top", "7");
    file.Set("Position", "Height", "600");
    file.Set("Settings", "Port", "25");
    file.Set("Settings", "e-Mail Address", "  spaced  ");
    const std::vector<std::string> expected = {
        "; written by hand",
        "[position]",
        "Top=7",
        "Custom=keep me",
        "Height=600",
        "",
        "[Unknown]",
        "a=b",
        "[Settings]",
        "Port=25",
        "e-Mail Address=\"  spaced  \"",
    };
    EXPECT_EQ(file.lines(), expected);
    EXPECT_EQ(file.Get("Settings", "e-Mail Address"), "  spaced  ");
}

TEST(IniFile, SavesWithCrLfAndLoadsBack) {
    TempDir dir;
    // A missing file loads as no lines instead of failing.
    EXPECT_TRUE(IniFile::Load(dir / "none.ini").lines().empty());
    IniFile file;
    file.Set("A", "k", "v");
    file.Set("A", "line", "one\ntwo");
    file.Save(dir / "x.ini");
    // The line break inside a value is dropped, so the file stays one line per key.
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[A]\r\nk=v\r\nline=onetwo\r\n");
    EXPECT_EQ(IniFile::Load(dir / "x.ini").Get("a", "K"), "v");
    // Saving into a folder that does not exist throws FileError.
    EXPECT_THROW(file.Save(dir / "missing/x.ini"), platform::FileError);
}

}  // namespace
}  // namespace corvane::settings
