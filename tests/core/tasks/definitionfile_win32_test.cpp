// The definition file in the ANSI code page. The expectations are those of code page 1252,
// which Wine uses for an English or a C locale; other code pages skip them.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/tempdir.h"
#include "tasks/definitionfile.h"

namespace corvane::tasks {
namespace {

TEST(WindowsDefinitionFile, CharactersOutsideTheAnsiCodePageComeBackAsQuestionMarks) {
    if (GetACP() != 1252)
        GTEST_SKIP() << "expectations for code page 1252; this system uses " << GetACP();
    test::TempDir dir;
    Task task;
    task.title =
        "Sauvegarde \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD";  // "été" fits, the CJK character does not
    task.kind = kDataBackup;
    task.entries = {
        {"C:\\Donn\xC3\xA9"
         "es",
         "D:\\\xC5\x9Bwiat", 1}};  // s-acute does not fit either
    WriteDefinitionFile(dir / "task.cvd", task);

    EXPECT_EQ(test::ReadFile(dir / "task.cvd"),
              "Sauvegarde \xE9t\xE9 ?\r\n0\r\nC:\\Donn\xE9"
              "es\r\nD:\\?wiat\r\n1\r\n");
    const DefinitionRead read = ReadDefinitionFile(dir / "task.cvd");
    ASSERT_TRUE(read.ok()) << *read.error;
    EXPECT_EQ(read.task.title, "Sauvegarde \xC3\xA9t\xC3\xA9 ?");
    ASSERT_EQ(read.task.entries.size(), 1u);
    EXPECT_EQ(read.task.entries[0].source,
              "C:\\Donn\xC3\xA9"
              "es");
    EXPECT_EQ(read.task.entries[0].target, "D:\\?wiat");
}

}  // namespace
}  // namespace corvane::tasks
