/*
 * Tests the lists a job collects. PathList keeps path lines with an index that finds the first
 * equal line; a removal leaves an empty slot until Compact closes the gaps, and RemoveLast cuts
 * from the end. FileList also stores files by folder number and name, and PairList keeps each
 * pair's source and target apart. A randomised run checks both indexed lists against a plain
 * vector searched from the start. SplitPair and the Megabytes rounding are checked as well.
 */
#include "engine/job_state.h"
#include "engine/work_list.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace corvane::engine {
namespace {

// Find returns a slot number, so the duplicate at slot 2 keeps its number after slot 0 is removed.
// Lines leaves out the empty slot.
TEST(PathList, FindGivesTheFirstEqualLineAndRemovesOnlyIt) {
    PathList list(true);
    list.Add("/t/a");
    list.Add("/t/b");
    list.Add("/t/a");
    EXPECT_EQ(list.Count(), 3u);
    const size_t first = list.Find("/t/a");
    ASSERT_EQ(first, 0u);
    list.Remove(first);
    EXPECT_EQ(list.Find("/t/a"), 2u);  // the duplicate is still there
    EXPECT_EQ(list.Find("/t/c"), PathList::npos);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"/t/b", "/t/a"}));
    // Compact closes the gap, so the remaining /t/a moves from slot 2 to slot 1.
    list.Compact();
    EXPECT_EQ(list.Find("/t/a"), 1u);
    EXPECT_EQ(list.Line(0), "/t/b");
}

// After /b is removed, RemoveLast takes /c and then the second /a, passing over the empty slot;
// the first /a stays at slot 0.
TEST(PathList, RemoveLastCutsFromTheEnd) {
    PathList list(true);
    for (const char* p : {"/a", "/b", "/a", "/c"}) list.Add(p);
    list.Remove(list.Find("/b"));
    while (list.Count() > 1) list.RemoveLast();
    EXPECT_EQ(list.Lines(), std::vector<std::string>{"/a"});
    EXPECT_EQ(list.Find("/a"), 0u);
    EXPECT_EQ(list.Find("/c"), PathList::npos);
    list.Add("/c");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"/a", "/c"}));
}

// The index must give exactly what a linear search from the first line gives, whatever the
// sequence of adds, finds, removals and compactions.
template <typename List>
void CheckIndexAgainstLinearSearch(List& list) {
    // A fixed seed makes every run do the same 20000 steps.
    std::mt19937 random(7);
    // The model mirrors the list slot by slot; modelFind is the linear search the index must
    // match.
    std::vector<std::optional<std::string>> model;  // by slot; nullopt = removed
    std::vector<std::int64_t> stamps;               // by slot
    auto modelFind = [&](const std::string& p) -> size_t {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i] && *model[i] == p) return i;
        return PathList::npos;
    };
    for (int step = 0; step < 20000; ++step) {
        // The paths come from only 4 × 80 = 320 values, so duplicates and repeated finds are
        // common.
        const std::string path =
            "/p/" + std::to_string(random() % 4) + "/" + std::to_string(random() % 80);
        // Of the seven values, three add, two find and remove, one removes the last line, and one
        // compacts on one draw in ten.
        switch (random() % 7) {
            case 0:
            case 1:
            case 2:
                // Each line is stamped with its step, so a found slot's lastWriteMs must equal the
                // step that added that line.
                list.Add(path, {static_cast<std::uint64_t>(step), step});
                model.emplace_back(path);
                stamps.resize(model.size());
                stamps.back() = step;
                break;
            case 3:
            case 4: {
                const size_t slot = list.Find(path);
                ASSERT_EQ(slot, modelFind(path)) << "step " << step;
                if (slot != PathList::npos) {
                    ASSERT_EQ(list.Stamp(slot).lastWriteMs, stamps[slot]);
                    list.Remove(slot);
                    model[slot].reset();
                    while (!model.empty() && !model.back()) model.pop_back();
                }
                break;
            }
            case 5:
                if (list.Count() > 0) {
                    list.RemoveLast();
                    while (!model.back()) model.pop_back();
                    model.pop_back();
                    while (!model.empty() && !model.back()) model.pop_back();
                }
                break;
            default:
                if (random() % 10 == 0) {
                    list.Compact();
                    // Compaction keeps the order of the live lines and moves their stamps with
                    // them.
                    std::vector<std::optional<std::string>> compact;
                    std::vector<std::int64_t> compactStamps;
                    for (size_t i = 0; i < model.size(); ++i) {
                        if (!model[i]) continue;
                        compact.push_back(model[i]);
                        compactStamps.push_back(stamps[i]);
                    }
                    model.swap(compact);
                    stamps.swap(compactStamps);
                }
        }
        // The slot counts must agree after every step, not only at the end, so any gap in the
        // list's handling shows at the step that causes it.
        ASSERT_EQ(list.SlotCount(), model.size());
    }
    std::vector<std::string> expected;
    for (auto& m : model)
        if (m) expected.push_back(*m);
    EXPECT_EQ(list.Lines(), expected);
}

TEST(PathList, TheIndexAgreesWithALinearSearch) {
    PathList list(true, true);
    CheckIndexAgainstLinearSearch(list);
}

TEST(FileList, TheIndexAgreesWithALinearSearch) {
    FileList list;
    CheckIndexAgainstLinearSearch(list);
}

// Files added by folder number and name are the same lines as files added by path, and are
// found either way; a path's folder is everything before its last separator.
TEST(FileList, FolderAndNameAreTheFullPath) {
    // Written with '/'; the list joins and splits at the system's separator.
    const auto P = [](std::string path) {
        for (char& c : path)
            if (c == '/') c = platform::kPathSeparator;
        return path;
    };
    FileList list;
    // Folder gives each folder path one number, which later calls reuse.
    const size_t deep = list.Folder(P("/t/a/b"));
    list.Add(deep, "x", {1, 2});
    list.Add(P("/t/a/b/y"), {3, 4});
    list.Add(P("/top"), {5, 6});
    // The empty folder joins to a name with one leading separator, giving "/root".
    list.Add(list.Folder(""), "root");
    list.Add(list.Folder(P("/t")), "a");  // a file named like a folder elsewhere in the list
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{P("/t/a/b/x"), P("/t/a/b/y"), P("/top"),
                                                      P("/root"), P("/t/a")}));
    EXPECT_EQ(list.Folder(P("/t/a/b")), deep);  // a folder has one number
    EXPECT_EQ(list.KnownFolder(P("/t/a/b")), deep);
    // KnownFolder only looks a folder up and never adds one, and "/t/a" was never given a folder
    // number.
    EXPECT_EQ(list.KnownFolder(P("/t/a")), FileList::npos);  // no file of it is on the list
    EXPECT_EQ(list.Find(deep, "y"), list.Find(P("/t/a/b/y")));
    EXPECT_EQ(list.Stamp(list.Find(deep, "y")), (platform::FileStamp{3, 4}));
    // The folder of "/top" is everything before its last separator, the empty string.
    EXPECT_EQ(list.Find(list.KnownFolder(""), "top"), 2u);
    EXPECT_EQ(list.Find(P("/root")), 3u);
    EXPECT_EQ(list.Find(P("/t/a")), 4u);
    EXPECT_EQ(list.Find(deep, "a"), FileList::npos);
    // An unknown folder number finds nothing rather than failing.
    EXPECT_EQ(list.Find(FileList::npos, "x"), FileList::npos);
    // A folder path is not a file line, even though files in that folder are on the list.
    EXPECT_EQ(list.Find(P("/t/a/b")), FileList::npos);
}

TEST(PathList, KeepsTheStampOfEachLine) {
    PathList list(true, true);
    list.Add("/x", {10, 20});
    list.Add("/y", {30, 40});
    EXPECT_EQ(list.Stamp(list.Find("/y")), (platform::FileStamp{30, 40}));
}

// The two paths are stored apart, so each one comes back whole; only Lines joins them with " -> ",
// which makes the joined text ambiguous.
TEST(PairList, KeepsBothPathsEvenWhenANameHoldsTheSeparator) {
    PairList list;
    list.Add("/s/a -> b", "/t/a -> b", 7);
    EXPECT_EQ(list.From(0), "/s/a -> b");
    EXPECT_EQ(list.To(0), "/t/a -> b");
    EXPECT_EQ(list.Size(0), 7u);
    EXPECT_EQ(list.Lines(), std::vector<std::string>{"/s/a -> b -> /t/a -> b"});
}

// The pairs share prefixes, suffixes, whole paths or nothing, and one source is empty; each must
// come back exactly as added.
TEST(PairList, GivesBackAnyPairWhateverItsPathsShare) {
    const std::pair<const char*, const char*> pairs[] = {
        {"/src/d/f", "/dst/d/f"}, {"/src/d/g", "/dst/d/g"},
        {"/sa/x", "/ta/x"},       {"/same", "/same"},
        {"abc", "xyz"},           {"", "/t"},
        {"/src/e", "/dst/e"},     {"/src/d/sub/f", "/dst/d/sub/f"},
        {"/src/d/h", "/dst/d/h"}, {"/a/x/b/c", "/b/y/b/c"},
        {"name", "name"},
    };
    PairList list;
    for (const auto& [from, to] : pairs) list.Add(from, to);
    ASSERT_EQ(list.Count(), std::size(pairs));
    for (size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.From(i), pairs[i].first);
        EXPECT_EQ(list.To(i), pairs[i].second);
    }
}

TEST(SplitPair, SplitsAtTheFirstSeparator) {
    struct Case {
        std::string line, left, right;
    };
    // The line is split at the first " -> ", so a later one stays in the right side.
    const Case cases[] = {
        {R"(C:\a\b.txt -> E:\a\b.txt)", R"(C:\a\b.txt)", R"(E:\a\b.txt)"},
        {"/s/x -> /t/x -> y", "/s/x", "/t/x -> y"},
        {" -> ", "", ""},
        {"no separator", "", "separator"},
        {"ab", "", ""},
    };
    for (const Case& c : cases) {
        // Both outputs start as "junk", so each case shows that SplitPair overwrites both of them.
        std::string left = "junk", right = "junk";
        SplitPair(c.line, left, right);
        EXPECT_EQ(left, c.left) << c.line;
        EXPECT_EQ(right, c.right) << c.line;
    }
}

// Bytes are divided by 1048576 and exact halves go to the even number: 0.5 and 2.5 give 0 and 2,
// while 1.5 and 3.5 give 2 and 4. A single byte past a half rounds up.
TEST(Megabytes, RoundsHalvesToEven) {
    const double mb = 1048576.0;
    EXPECT_EQ(Megabytes(0), 0);
    EXPECT_EQ(Megabytes(0.5 * mb), 0);
    EXPECT_EQ(Megabytes(0.5 * mb + 1), 1);
    EXPECT_EQ(Megabytes(1.5 * mb), 2);
    EXPECT_EQ(Megabytes(2.5 * mb), 2);
    EXPECT_EQ(Megabytes(2.5 * mb + 1), 3);
    EXPECT_EQ(Megabytes(3.5 * mb), 4);
    EXPECT_EQ(Megabytes(1399.0 * mb + 100), 1399);
}

}  // namespace
}  // namespace corvane::engine
