/*
 * Tests the task definition file. It is a title line, a kind line, then one source, target and
 * option line per entry, each ending in CRLF. ReadDefinitionFile returns a DefinitionRead holding
 * the task and an optional error. It also holds errorLine, which is 0 when no line is named, and
 * kindRead. A bad line stops the read but keeps the title, the kind and the whole entries before
 * it. A file refused before parsing, because it is missing, a folder or too large, leaves an empty
 * Task. WriteDefinitionFile throws FileError on failure.
 */
#include "platform/error.h"
#include "platform/textfile.h"
#include "tasks/definitionfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane::tasks {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The third entry repeats the second, so the writer and reader must keep duplicates.
Task Sample() {
    Task task;
    task.title = "Weekly mirror";
    task.kind = kDataBackup;
    task.entries = {{"/home/u/Data", "/mnt/e/Mirror", 0},
                    {"/home/u/Photos", "/mnt/e/Photos", 1},
                    {"/home/u/Photos", "/mnt/e/Photos", 1}};
    return task;
}

TEST(DefinitionFile, WritesTheExactBytes) {
    TempDir dir;
    WriteDefinitionFile(dir / "t.cvd", Sample());
    EXPECT_EQ(ReadFile(dir / "t.cvd"),
              "Weekly mirror\r\n0\r\n"
              "/home/u/Data\r\n/mnt/e/Mirror\r\n0\r\n"
              "/home/u/Photos\r\n/mnt/e/Photos\r\n1\r\n"
              "/home/u/Photos\r\n/mnt/e/Photos\r\n1\r\n");
    // The task fields are title, kind and entries. kDataBackup is written as 0 and kDataTransfer
    // as 1. An empty task is just an empty title line and its kind.
    WriteDefinitionFile(dir / "empty.cvd", Task{"", kDataTransfer, {}});
    EXPECT_EQ(ReadFile(dir / "empty.cvd"), "\r\n1\r\n");
}

TEST(DefinitionFile, ReadsBackWhatItWrote) {
    TempDir dir;
    const Task tasks[] = {Sample(), Task{"", kDataTransfer, {}},
                          Task{"Caf\xC3\xA9", kDataTransfer, {{"/a b", "/c -> d", 1}}}};
    for (const auto& task : tasks) {
        WriteDefinitionFile(dir / "t.cvd", task);
        const DefinitionRead read = ReadDefinitionFile(dir / "t.cvd");
        EXPECT_TRUE(read.ok()) << *read.error;
        EXPECT_TRUE(read.kindRead);
        EXPECT_EQ(read.task, task);
    }
}

// Each case is read without error and gives the task shown. LF-only endings and a missing last
// line end are read. A Ctrl-Z ends the file and what follows it is ignored. A kind above 1 becomes
// 1, and any negative kind becomes -1. Options from 0 to 255 are kept as read, and a lone CR is
// removed.
TEST(DefinitionFile, ReadsWhatOtherWritersMayLeave) {
    struct Case {
        std::string bytes;
        Task task;
    };
    const Case cases[] = {
        {"T\n0\n/a\n/b\n0\n", {"T", 0, {{"/a", "/b", 0}}}},  // LF only
        {"T\n0\n/a\n/b\n0", {"T", 0, {{"/a", "/b", 0}}}},    // no last line end
        {"T\r\n0\r\n/a\r\n/b\r\n1\r\n\x1a/junk\r\n", {"T", 0, {{"/a", "/b", 1}}}},  // Ctrl-Z
        {"T\r\n0\r\n\x1a", {"T", 0, {}}},
        {"T\r\n5\r\n/a\r\n/b\r\n0\r\n", {"T", 1, {{"/a", "/b", 0}}}},  // kind clamped to 1
        {"T\r\n-1\r\n", {"T", -1, {}}},                                // no kind selected
        {"T\r\n-9\r\n", {"T", -1, {}}},
        {"T\r\n0\r\n/a\r\n/b\r\n2\r\n", {"T", 0, {{"/a", "/b", 2}}}},  // option kept as read
        {"T\r\n0\r\n/a\r\n/b\r\n255\r\n", {"T", 0, {{"/a", "/b", 255}}}},
        // Bytes above 127 are text, never control characters (read in the system code page).
        {"T\r\n0\r\n/a b\r\n/caf\xC3\xA9\r\n0\r\n",
         {"T", 0, {{"/a b", platform::FromSystemCodePage("/caf\xC3\xA9"), 0}}}},
        {"T\rx\r\n0\r\n", {"Tx", 0, {}}},  // a stray CR is dropped
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir / "t.cvd", c.bytes);
        const DefinitionRead read = ReadDefinitionFile(dir / "t.cvd");
        EXPECT_TRUE(read.ok()) << c.bytes << ": " << read.error.value_or("");
        EXPECT_EQ(read.task, c.task) << c.bytes;
    }
}

TEST(DefinitionFile, AMalformedOrUnsafeLineStopsTheReadWithWholeEntriesOnly) {
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        int line;  // 0: the error names no line
        std::string reason;
        bool kindRead;
        size_t entries;
    };
    const Case cases[] = {
        // A file cut off inside an entry is named by its last line. An empty line after the
        // last entry starts an entry too.
        {"T\r\n0\r\n/a\r\n/b\r\n0\r\n\r\n", 6, "ends inside an entry", true, 1},
        {"T\r\n0\r\n/a\r\n/b\r\n0\r\n/c\r\n/d\r\n", 7, "ends inside an entry", true, 1},
        {"T\r\n0\r\n/a\r\n/b\r\n0\r\n/c\r\n/d", 7, "ends inside an entry", true, 1},
        {"T\r\n0\r\n/a\r\n/b\r\nkeep\r\n", 5, "\"keep\"", true, 0},
        {"T\r\n0\r\n/a\r\n/b\r\n\r\n", 5, "\"\"", true, 0},
        {"T\r\nBackup\r\n/a\r\n/b\r\n0\r\n", 2, "\"Backup\"", false, 0},
        {"T\r\n", 1, "ends before the task's kind", false, 0},
        {"", 0, "empty", false, 0},
        // Options beyond a byte are refused: 256 would read as 0, a mirror that deletes.
        {"T\r\n0\r\n/a\r\n/b\r\n256\r\n", 5, "\"256\" is outside 0 to 255", true, 0},
        {"T\r\n0\r\n/a\r\n/b\r\n1\r\n/c\r\n/d\r\n-1\r\n", 8, "outside 0 to 255", true, 1},
        // Control characters in a path: NUL, TAB, ESC, DEL.
        {"T\r\n0\r\n/a\0/etc\r\n/b\r\n0\r\n"s, 3, "control character", true, 0},
        {"T\r\n0\r\n/a\r\n/b\tc\r\n0\r\n", 4, "control character", true, 0},
        {"T\r\n0\r\n/a\r\n/b\r\n0\r\n/c\x1b[2J\r\n/d\r\n0\r\n", 6, "control character", true, 1},
        {"T\r\n0\r\n/a\x7f\r\n/b\r\n0\r\n", 3, "control character", true, 0},
    };
    TempDir dir;
    const std::string path = dir / "bad.cvd";
    for (const auto& c : cases) {
        WriteFile(path, c.bytes);
        const DefinitionRead read = ReadDefinitionFile(path);
        ASSERT_FALSE(read.ok()) << c.bytes;
        EXPECT_EQ(read.errorLine, c.line) << c.bytes;
        const std::string& error = *read.error;
        // Every error starts with the file path and ": ".
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        // When a line is named, the text holds ": line N: ". Otherwise the word "line" does not
        // appear at all.
        if (c.line > 0)
            EXPECT_NE(error.find(": line " + std::to_string(c.line) + ": "), std::string::npos)
                << error;
        else
            EXPECT_EQ(error.find("line"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(read.kindRead, c.kindRead) << c.bytes;
        EXPECT_EQ(read.task.entries.size(), c.entries) << c.bytes;
    }
}

TEST(DefinitionFile, AFileThatIsNoTaskFileIsRefusedWhole) {
    TempDir dir;
    // A folder, and a file larger than any task (sparse: nothing is written to the disk).
    std::filesystem::create_directory(dir / "folder.cvd");
    WriteFile(dir / "huge.cvd", "T\r\n0\r\n");
    std::filesystem::resize_file(dir / "huge.cvd", 64 * 1024 * 1024);
    for (const char* name : {"folder.cvd", "huge.cvd"}) {
        const DefinitionRead read = ReadDefinitionFile(dir / name);
        ASSERT_FALSE(read.ok()) << name;
        EXPECT_EQ(read.error->rfind(dir / name, 0), 0u) << *read.error;
        // These errors name no line and leave an empty Task, whatever the first bytes say.
        EXPECT_EQ(read.errorLine, 0);
        EXPECT_EQ(read.task, Task{});
    }
    // The size refusal says "larger than".
    EXPECT_NE(ReadDefinitionFile(dir / "huge.cvd").error->find("larger than"), std::string::npos);
}

TEST(DefinitionFile, AFileThatCannotBeReadIsAnErrorNamingIt) {
    TempDir dir;
    // A missing file gives an error containing its path, an empty task and kindRead false.
    const DefinitionRead read = ReadDefinitionFile(dir / "missing.cvd");
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error->find(dir / "missing.cvd"), std::string::npos);
    EXPECT_EQ(read.task, Task{});
    EXPECT_FALSE(read.kindRead);
}

TEST(DefinitionFile, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    WriteDefinitionFile(dir / "t.cvd", Sample());
    // The failing write throws FileError, and t.cvd, written before it, still reads back as
    // Sample.
    EXPECT_THROW(WriteDefinitionFile(dir / "no/such/t.cvd", Sample()), platform::FileError);
    EXPECT_EQ(ReadDefinitionFile(dir / "t.cvd").task, Sample());
}

}  // namespace
}  // namespace corvane::tasks
