// The ANSI code page of text files on Windows. The expectations are those of code page 1252
// (Western European), which Wine uses for an English or a C locale; elsewhere they are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/error.h"
#include "platform/textfile.h"
#include "platform/utf.h"
#include "support/tempdir.h"

namespace corvane::platform {
namespace {

std::wstring W(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

TEST(WindowsTextFile, WritesAndReadsTheAnsiCodePage) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "expectations for code page 1252; this system uses " << GetACP();
    test::TempDir dir;
    const std::string path = dir / "task.cvd";
    // e-acute and the euro sign are in 1252; A-macron and a CJK character are not.
    WriteTextFile(path, {"Caf\xC3\xA9 \xE2\x82\xAC", "\xC4\x80-\xE4\xB8\xAD"});
    EXPECT_EQ(test::ReadFile(path), "Caf\xE9 \x80\r\n?-?\r\n");
    EXPECT_EQ(ReadTextFile(path), (std::vector<std::string>{"Caf\xC3\xA9 \xE2\x82\xAC", "?-?"}));
}

TEST(WindowsTextFile, NoBestFitLookAlikeForAPath) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "expectations for code page 1252; this system uses " << GetACP();
    // Best fit would write "C:\Sko" for "C:\Ŝko", a different folder that may well exist.
    EXPECT_EQ(ToSystemCodePage("C:\\\xC5\x9Cko"), "C:\\?ko");
}

TEST(WindowsTextFile, ReplacesAHiddenFileAndRefusesAReadOnlyOne) {
    test::TempDir dir;
    const std::string hidden = dir / "hidden.txt";
    test::WriteFile(hidden, "old");
    ASSERT_TRUE(SetFileAttributesW(W(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN));
    WriteTextFile(hidden, {"new"});
    EXPECT_EQ(test::ReadFile(hidden), "new\r\n");

    const std::string readOnly = dir / "read-only.txt";
    test::WriteFile(readOnly, "old");
    ASSERT_TRUE(SetFileAttributesW(W(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(WriteTextFile(readOnly, {"new"}), FileError);
    EXPECT_EQ(test::ReadFile(readOnly), "old");
}

}  // namespace
}  // namespace corvane::platform
