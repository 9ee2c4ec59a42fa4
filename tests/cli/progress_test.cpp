// The progress line of corvane-run: its text for given figures.
#include "cli/progress.h"

#include <gtest/gtest.h>

namespace corvane::cli {
namespace {

constexpr std::uint64_t kMB = 1048576;

TEST(ProgressLine, SaysFilesAndMegabytesDoneThenSpeedAndTimeLeft) {
    struct Case {
        std::int64_t filesDone, filesTotal;
        std::uint64_t bytesDone, bytesTotal;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, 0, 2 * kMB, 0.0, "0 of 10 files, 0.0 of 2.0 MB"},
        // Nothing measured yet: no speed, no guess.
        {0, 10, 0, 2 * kMB, 3.0, "0 of 10 files, 0.0 of 2.0 MB"},
        {1, 10, kMB, 2 * kMB, 0.0, "1 of 10 files, 1.0 of 2.0 MB"},
        {5, 10, 50 * kMB, 100 * kMB, 10.0,
         "5 of 10 files, 50.0 of 100.0 MB, 5.0 MB/s, 0:00:10 left"},
        {1, 2, kMB, 3662 * kMB, 1.0, "1 of 2 files, 1.0 of 3662.0 MB, 1.0 MB/s, 1:01:01 left"},
        {2, 2, 3 * kMB, 3 * kMB, 2.0, "2 of 2 files, 3.0 of 3.0 MB, 1.5 MB/s, 0:00:00 left"},
        {10, 20, 50 * 1024, 100 * 1024, 1.0,
         "10 of 20 files, 0.0 of 0.1 MB, 50 KB/s, 0:00:01 left"},
        // Empty files only: the time left follows the files.
        {2, 4, 0, 0, 1.0, "2 of 4 files, 0.0 of 0.0 MB, 0:00:01 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ProgressLine::Text(c.filesDone, c.filesTotal, c.bytesDone, c.bytesTotal, c.seconds),
            c.text);
}

}  // namespace
}  // namespace corvane::cli
