#include "platform/error.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "scheduler/schedule_list.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::scheduler {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Paths = std::vector<std::string>;

TEST(ScheduleList, KeepsAlphabeticalOrderWithoutRegardToCase) {
    ScheduleList list;
    for (const char* path : {"/t/beta.cvd", "/t/Alpha.cvd", "/t/gamma.cvd", "/T/zeta.cvd",
                             "/t/alpha2.cvd", "/t/\xC3\x84pfel.cvd", "/t/\xC3\xA4rger.cvd"})
        list.Add(path);
    // "/T/zeta" sorts among the "/t/" paths by its folded letters; Ä and ä fold alike and sort
    // after the ASCII letters.
    EXPECT_EQ(list.paths(), (Paths{"/t/Alpha.cvd", "/t/alpha2.cvd", "/t/beta.cvd", "/t/gamma.cvd",
                                   "/T/zeta.cvd", "/t/\xC3\x84pfel.cvd", "/t/\xC3\xA4rger.cvd"}));
}

TEST(ScheduleList, OrderIsTotal) {
    // Paths that differ only in case get a fixed order, whatever order they came in.
    const Paths forward = ScheduleList(Paths{"/a/X.cvd", "/a/x.cvd"}).paths();
    const Paths backward = ScheduleList(Paths{"/a/x.cvd", "/a/X.cvd"}).paths();
    if (platform::PathsEqual("/a/X.cvd", "/a/x.cvd")) {
        EXPECT_EQ(forward, Paths{"/a/X.cvd"});
        EXPECT_EQ(backward, Paths{"/a/x.cvd"});
    } else {
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(forward, (Paths{"/a/X.cvd", "/a/x.cvd"}));
    }
    EXPECT_TRUE(ScheduleOrderLess("/a/b", "/a/bc"));
    EXPECT_FALSE(ScheduleOrderLess("/a/bc", "/a/B"));
    EXPECT_FALSE(ScheduleOrderLess("/a/b", "/a/b"));
}

TEST(ScheduleList, AddsNoPathTwice) {
    ScheduleList list;
    EXPECT_EQ(list.Add("/t/b.cvd"), 0);
    EXPECT_EQ(list.Add("/t/a.cvd"), 0);
    EXPECT_EQ(list.Add("/t/b.cvd"), 1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.Add(""), -1);
    EXPECT_EQ(list.size(), 2u);
    // Two paths that differ only in letter case are one file where the platform says so.
    const int again = list.Add("/t/B.cvd");
    if (platform::PathsEqual("/t/B.cvd", "/t/b.cvd")) {
        EXPECT_EQ(again, 1);
        EXPECT_EQ(list.size(), 2u);
    } else {
        EXPECT_EQ(list.size(), 3u);
        EXPECT_EQ(list.IndexOf("/t/B.cvd"), again);
    }
}

TEST(ScheduleList, RemoveAt) {
    ScheduleList list(Paths{"/c", "/a", "/b"});
    list.RemoveAt(1);
    EXPECT_EQ(list.paths(), (Paths{"/a", "/c"}));
    list.RemoveAt(7);
    EXPECT_EQ(list.paths(), (Paths{"/a", "/c"}));
    list.RemoveAt(0);
    list.RemoveAt(0);
    EXPECT_TRUE(list.empty());
}

TEST(ScheduleFile, RoundTripInCodePageWithCrLf) {
    TempDir dir;
    const std::string file = dir / kScheduleFileName;
    ScheduleList list;
    list.Add(dir / "w\xC3\xA4hrung.cvd");
    list.Add(dir / "a b.cvd");
    WriteScheduleFile(file, list);
    // In the system code page: UTF-8 on Linux, the ANSI code page on Windows.
    EXPECT_EQ(ReadFile(file), platform::ToSystemCodePage((dir / "a b.cvd") + "\r\n" +
                                                         (dir / "w\xC3\xA4hrung.cvd") + "\r\n"));
    EXPECT_EQ(ReadScheduleFile(file).paths(), list.paths());

    WriteScheduleFile(file, ScheduleList());
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_TRUE(ReadScheduleFile(file).empty());
}

TEST(ScheduleFile, ReadingSortsDropsEmptyLinesAndDoubles) {
    TempDir dir;
    const std::string file = dir / kScheduleFileName;
    WriteFile(file, "/z.cvd\r\n\r\n/b.cvd\n/z.cvd\r\n/a.cvd");
    EXPECT_EQ(ReadScheduleFile(file).paths(), (Paths{"/a.cvd", "/b.cvd", "/z.cvd"}));
}

TEST(ScheduleFile, MissingFileIsAnEmptyListAndUnreadableOneAnError) {
    TempDir dir;
    EXPECT_TRUE(ReadScheduleFile(dir / kScheduleFileName).empty());
    // A folder in the file's place cannot be read.
    WriteFile(dir / "schedule.txt/x", "");
    EXPECT_THROW(ReadScheduleFile(dir / kScheduleFileName), platform::FileError);
}

}  // namespace
}  // namespace corvane::scheduler
