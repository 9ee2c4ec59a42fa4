#include "platform/memory.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

TEST(Memory, MeminfoFigures) {
    struct Case {
        const char* text;
        std::uint64_t total;
        int load;
    };
    const Case cases[] = {
        // In use is what is not available, rounded to the nearest percent.
        {"MemTotal:       16000000 kB\nMemFree:  1000000 kB\nMemAvailable:   12000000 kB\n",
         16000000ull * 1024, 25},
        {"MemTotal: 1000 kB\nMemAvailable: 995 kB\n", 1024000, 1},  // 0.5 % rounds up
        {"MemTotal: 1000 kB\nMemAvailable: 996 kB\n", 1024000, 0},
        {"MemTotal: 1000 kB\nMemAvailable: 0 kB\n", 1024000, 100},
        // Older kernels: free + buffers + cache.
        {"MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 350 kB\n", 1024000, 50},
        // A key is a whole key: "MemTotalX" is not "MemTotal".
        {"MemTotalX: 5 kB\nMemTotal: 2000 kB\nMemAvailable: 500 kB", 2048000, 75},
        // Nothing to go by.
        {"", 0, 0},
        {"MemTotal: lots\n", 0, 0},
    };
    for (const Case& c : cases) {
        const MemoryStatus status = MemoryStatusFromMeminfo(c.text);
        EXPECT_EQ(status.totalPhysical, c.total) << c.text;
        EXPECT_EQ(status.memoryLoad, c.load) << c.text;
    }
}

TEST(Memory, TheMachineHasPlausibleFigures) {
    const MemoryStatus status = QueryMemoryStatus();
    EXPECT_GT(status.totalPhysical, 64ull * 1024 * 1024);
    EXPECT_GE(status.memoryLoad, 0);
    EXPECT_LE(status.memoryLoad, 100);
}

}  // namespace
}  // namespace corvane::platform
