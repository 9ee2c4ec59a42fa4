#include "tasks/definitionfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvane::tasks {
namespace {

using test::TempDir;

// Files that are no files: a read of them would wait for ever (a FIFO without a writer) or
// never end (/dev/zero filled memory until std::bad_alloc). Both come back at once as errors.
TEST(DefinitionFilePosix, SpecialFilesAreRefusedWithoutReadingThem) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "pipe.cvd").c_str(), 0600), 0);
    for (const std::string& path : {dir / "pipe.cvd", std::string("/dev/zero")}) {
        const DefinitionRead read = ReadDefinitionFile(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(*read.error, path + ": not a regular file");
        EXPECT_EQ(read.task, Task{});
    }
}

}  // namespace
}  // namespace corvane::tasks
