/*
 * Tests the portable text file functions: WriteTextFile ends every line with CR LF and replaces a
 * file whole, SplitTextLines turns bytes into lines, and ReadTextFile throws a FileError that
 * names the file it could not read.
 */
#include "platform/error.h"
#include "platform/textfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(TextFile, WritesCrLfAfterEveryLine) {
    TempDir dir;
    WriteTextFile(dir / "a.txt", {"one", "", "three"});
    EXPECT_EQ(ReadFile(dir / "a.txt"), "one\r\n\r\nthree\r\n");
    // An empty list replaces the earlier content with an empty file.
    WriteTextFile(dir / "a.txt", {});
    EXPECT_EQ(ReadFile(dir / "a.txt"), "");
}

TEST(TextFile, SplitsLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A last line without an end is kept, a lone CR is dropped ("a\rx" gives "ax"), and 0x1A ends
    // the text so nothing after it counts; the literal is split after \x1a so that "c" is not read
    // as a further hex digit.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rx\nb\n", {"ax", "b"}},
        {"a\nb\x1a" "c\n", {"a", "b"}},
        {"\x1a" "a\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitTextLines(c.bytes), c.lines) << c.bytes;
}

TEST(TextFile, ReadingAMissingFileNamesIt) {
    TempDir dir;
    try {
        ReadTextFile(dir / "missing.txt");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), dir / "missing.txt");
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
}

TEST(TextFile, ReplacesAnOldFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    WriteFile(dir / "keep.txt", "a much longer old content\r\n");
    WriteTextFile(dir / "keep.txt", {"new"});
    EXPECT_EQ(ReadFile(dir / "keep.txt"), "new\r\n");
    // The failed write into a missing folder throws, and the count below shows that neither write
    // left a temporary file.
    EXPECT_THROW(WriteTextFile(dir / "no-such-folder/keep.txt", {"x"}), FileError);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace corvane::platform
