/*
 * Checks the protocol's text formats: a line is a locale time stamp, a TAB and the message, and
 * control characters in paths are shown as escapes. It also checks the RTF export through
 * RtfDocument and RtfEscape. ReadBack is a small RTF reader that recovers each paragraph's text,
 * so a written document can be compared with the lines it came from. The external reader unrtf is
 * also tried where it is installed.
 */
#include "protocol/protocol_line.h"
#include "protocol/rtf.h"

#include "platform/paths.h"
#include "platform/utf.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace corvane::protocol {
namespace {

// One fixed day at the given time of day, with the ISO weekday set to match that day.
platform::LocalDateTime At(int h, int m, int s, int ms) {
    platform::LocalDateTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 9;
    t.hour = h;
    t.minute = m;
    t.second = s;
    t.millisecond = ms;
    t.isoWeekday = 6;
    return t;
}

TEST(ProtocolLine, StampTabText) {
    const auto t = At(14, 5, 9, 0);
    // Built with the same platform formatters, so the test holds in any locale.
    const std::string stamp = platform::ShortDateText(t) + " " + platform::LongTimeText(t);
    EXPECT_EQ(FormatLine(t, "Backup completed"), stamp + "\tBackup completed");
    EXPECT_EQ(FormatLine(t, "C:\\My Files\\a b.txt"), stamp + "\tC:\\My Files\\a b.txt");
    EXPECT_EQ(FormatLine(t, ""), stamp + "\t");
    // MessageOf splits at the first TAB only, so a TAB inside the message survives.
    EXPECT_EQ(MessageOf(FormatLine(t, "a\tb")), "a\tb");
}

TEST(ProtocolLine, ControlCharactersInPathsAreShownEscaped) {
    // CR, LF and TAB become backslash letters, and other control bytes and DEL become \xHH in
    // upper-case hex. The NUL case needs its length of 11, or the literal would end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"/plain/path with blanks/\xc3\xa4.txt", "/plain/path with blanks/\xc3\xa4.txt"},
        {"C:\\back\\slash", "C:\\back\\slash"},
        {"a\nb", "a\\nb"},
        {"\r\n", "\\r\\n"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0bell\a\x1b\x7f", 11), "nul\\x00bell\\x07\\x1B\\x7F"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(ShownPath(path), shown) << shown;
}

// The time part is dropped only when all four time fields are zero.
TEST(ProtocolLine, NoTimePartAtExactlyMidnight) {
    EXPECT_EQ(TimeStamp(At(0, 0, 0, 0)), platform::ShortDateText(At(0, 0, 0, 0)));
    EXPECT_NE(TimeStamp(At(0, 0, 0, 1)), platform::ShortDateText(At(0, 0, 0, 1)));
}

TEST(ProtocolLine, TheFormatsComeFromTheLocale) {
    if (platform::kPathSeparator == '\\')
        GTEST_SKIP() << "Windows takes the user's formats, not those of the C locale";
    // The "C" locale's %x and %X.
    EXPECT_EQ(TimeStamp(At(14, 5, 9, 0)), "03/09/24 14:05:09");
}

// A reader of the documents that RtfDocument writes, enough to give back each paragraph's
// text: it checks that braces balance and knows every control word the writer uses.
std::vector<std::string> ReadBack(const std::string& rtf) {
    std::vector<std::string> paragraphs;
    std::u16string text;
    int depth = 0;
    int skip = 0;  // fallback characters to skip after \uN
    size_t i = 0;
    bool body = false;
    auto flush = [&] {
        paragraphs.push_back(platform::Utf16ToUtf8(text));
        text.clear();
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
            continue;
        }
        if (c == '}') {
            --depth;
            EXPECT_GE(depth, 0);
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '\\') {
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                if (depth == 1 && body) text.push_back(static_cast<char16_t>(next));
                i += 2;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() &&
                (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                ++k;
                while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            }
            const std::string number = rtf.substr(j, k - j);
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            i = k;
            // Text counts only after the first \fs and only at depth 1, so the header and nested
            // groups are passed over.
            if (word == "fs") {
                body = true;
                continue;
            }
            if (depth != 1 || !body) continue;
            if (word == "par")
                flush();
            else if (word == "tab")
                text.push_back(u'\t');
            else if (word == "u") {
                // The number wraps to a 16-bit unit, so -3 becomes 65533. The next plain character
                // is the fallback and is skipped.
                text.push_back(static_cast<char16_t>(std::stoi(number)));
                skip = 1;
            } else
                ADD_FAILURE() << "unexpected control word \\" << word;
            continue;
        }
        if (depth == 1 && body) {
            if (skip > 0)
                --skip;
            else
                text.push_back(static_cast<unsigned char>(c));
        }
        ++i;
    }
    EXPECT_EQ(depth, 0);
    // An empty document yields no paragraph, while the last paragraph, which has no \par after it,
    // is still kept.
    if (!text.empty() || !paragraphs.empty()) flush();
    return paragraphs;
}

TEST(Rtf, AnyTextComesBack) {
    const std::vector<std::string> lines = {
        "01/02/24 10:00:00\tBackup completed",
        "C:\\Data\\{braces}\\x.txt",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF",  // é € emoji U+FFFF
        "",
        "  leading blanks",
    };
    EXPECT_EQ(ReadBack(RtfDocument(lines)), lines);
}

TEST(Rtf, EscapesAndUnicodeUnits) {
    EXPECT_EQ(RtfEscape("a\\b{c}d"), "a\\\\b\\{c\\}d");
    EXPECT_EQ(RtfEscape("\xC3\xA9"), "\\u233?");
    EXPECT_EQ(RtfEscape("\xE2\x82\xAC"), "\\u8364?");
    // Units above 32767 are written signed: 65533 − 65536 = −3.
    EXPECT_EQ(RtfEscape("\xEF\xBF\xBD"), "\\u-3?");                   // U+FFFD above 32767
    EXPECT_EQ(RtfEscape("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?");  // a surrogate pair
    EXPECT_EQ(RtfEscape("a\tb"), "a\\tab b");
    // CRLF and a bare LF each become one \par.
    EXPECT_EQ(RtfEscape("one\r\ntwo\nthree"), "one\\par\ntwo\\par\nthree");
    // Other control characters are dropped.
    EXPECT_EQ(RtfEscape(std::string("x\0y\x07", 4)), "xy");
}

TEST(Rtf, AnEmptyPaneIsAValidEmptyDocument) {
    const std::string rtf = RtfDocument({});
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_TRUE(ReadBack(rtf).empty());
}

// unrtf, a reader of its own, accepts the document (ASCII only: unrtf drops the character
// after a \uN fallback).
TEST(Rtf, AnotherReaderAcceptsIt) {
    if (std::system("command -v unrtf >/dev/null 2>&1") != 0) GTEST_SKIP() << "unrtf is missing";
    corvane::test::TempDir dir;
    corvane::test::WriteFile(dir / "p.rtf",
                             RtfDocument({"first {line}", "second\\line\twith tab"}));
    // Single quotes keep blanks in the temporary paths from splitting the shell words.
    const std::string command =
        "unrtf --text '" + (dir / "p.rtf") + "' > '" + (dir / "p.txt") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = corvane::test::ReadFile(dir / "p.txt");
    EXPECT_NE(text.find("first {line}"), std::string::npos) << text;
    EXPECT_NE(text.find("second\\line"), std::string::npos) << text;
}

}  // namespace
}  // namespace corvane::protocol
