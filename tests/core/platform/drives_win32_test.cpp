// The two parts of the reachability test on Windows paths.
#include <gtest/gtest.h>

#include "platform/drives.h"
#include "support/win32.h"

namespace corvane::platform {
namespace {

TEST(WindowsDrives, NetworkPaths) {
    const struct {
        const char* path;
        bool network;
    } cases[] = {
        {"\\\\server\\share", true},
        {"\\\\server\\share\\folder\\", true},
        {"\\\\?\\UNC\\server\\share", true},
        {"\\\\server\\wild*card?", true},  // wildcards are tolerated
        {"\\\\.\\C:\\folder", true},       // '.' is valid in a path
        {"\\\\?\\C:\\folder", false},      // extended-length, but local
        {"\\\\server\\a|b", false},
        {"\\\\server\\a\"b", false},
        {"\\\\server\\a<b>", false},
        {"\\\\server\\tab\there", false},
        {"\\\\|server", false},
        {"\\\\", false},
        {"\\server\\share", false},
        {"C:\\folder", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsNetworkPath(c.path), c.network) << c.path;
}

TEST(WindowsDrives, DriveLetterAgainstTheDriveMask) {
    const std::string absent = test::AbsentDrive();
    ASSERT_FALSE(absent.empty());
    const struct {
        std::string path;
        bool present;
    } cases[] = {
        {"C:\\", true},
        {"c:\\no\\such\\folder", true},  // the folder itself is not looked for
        {"C:", true},
        {"\\\\?\\C:\\folder", true},
        {absent + "\\folder", false},
        {"C", false},
        {"1:\\", false},
        {"folder\\sub", false},
        {"\\folder", false},
        {"\\\\server\\share", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DrivePresent(c.path), c.present) << c.path;
}

}  // namespace
}  // namespace corvane::platform
