// The file steps carried out by several threads: a stop at any point leaves the target, the
// lists and the protocol telling the same story, and the next run finishes the work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/sync_engine.h"
#include "platform/paths.h"
#include "recorder.h"
#include "support/tempdir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvane::engine {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;
using test::MakeTask;
using Items = std::vector<std::string>;

// Keeps what the window's list boxes showed at the moment the job gave up its lists.
class StopRecorder : public test::Recorder {
public:
    std::map<std::pair<JobKind, WorkKind>, std::vector<std::string>> boxesAtStop;
    void JobStopped() override {
        boxesAtStop = boxes;
        Recorder::JobStopped();
    }
};

bool IsFolderItem(std::string_view item) {
    return !item.empty() && item.back() == platform::kPathSeparator;
}

Items Sorted(Items items) {
    std::sort(items.begin(), items.end());
    return items;
}

// Every temporary file left anywhere below a folder.
Items TemporaryFiles(const std::string& folder) {
    Items found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(".corvane-", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

class ExecutionWorkers : public ::testing::Test {
protected:
    static constexpr int kNewFiles = 40;
    static constexpr int kOlderFiles = 12;

    corvane::test::TempDir dir;
    StopRecorder recorder;
    SyncEngine engine{recorder};

    std::string S(std::string_view rel) { return dir / ("src/" + std::string(rel)); }
    std::string T(std::string_view rel) { return dir / ("dst/" + std::string(rel)); }
    tasks::Task Backup() { return MakeTask(tasks::kDataBackup, {{dir / "src", dir / "dst", 0}}); }

    static std::string Bytes(int i, char fill) {
        return std::string(static_cast<size_t>(1 + (i * 2731) % 30000), fill) + std::to_string(i);
    }
    static std::string NewName(int i) {
        return "d" + std::to_string(i % 4) + "/f" + std::to_string(100 + i);
    }
    static std::string OlderName(int i) { return "r" + std::to_string(100 + i); }

    // New files in four folders (copied) and older files in the target (replaced).
    void MakeTrees() {
        for (int i = 0; i < kNewFiles; ++i) MakeFile(S(NewName(i)), Bytes(i, 'n'));
        for (int i = 0; i < kOlderFiles; ++i) {
            MakeFile(S(OlderName(i)), Bytes(i, 'N'), 1600000000000);
            MakeFile(T(OlderName(i)), "old", 1500000000000);
        }
    }
};

// A stop after the Nth file reported done, by the number of file workers: what was reported
// done is in the target whole, and nothing else is; the lists hold exactly the rest; the
// protocol has no failure; a second run carries the rest across and a third finds nothing.
TEST_F(ExecutionWorkers, AStopAtAnyPointLeavesTargetListsAndProtocolInStep) {
    struct Case {
        unsigned workers;
        int stopAfter;
    };
    const Case cases[] = {{2, 1},  {2, 2}, {2, 7},  {2, 39}, {2, 40}, {2, 41},
                          {2, 52}, {3, 1}, {3, 20}, {3, 45}, {4, 10}, {1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("workers " + std::to_string(c.workers) + ", stop after " +
                     std::to_string(c.stopAfter));
        fs::remove_all(dir / "src");
        fs::remove_all(dir / "dst");
        MakeTrees();
        engine.SetFileWorkers(c.workers);
        ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);

        // The order in which the lists would be worked through: copies, then replacements.
        const JobState& state = engine.state();
        Items planned;
        for (size_t i = 0; i < state.filesToCopy.Count(); ++i)
            planned.push_back(state.filesToCopy.From(i));
        const size_t copies = planned.size();
        for (size_t i = 0; i < state.filesToReplace.Count(); ++i)
            planned.push_back(state.filesToReplace.To(i));
        ASSERT_EQ(planned.size(), static_cast<size_t>(kNewFiles + kOlderFiles));

        Items done;
        recorder.onItem = [&](JobKind, WorkKind work, std::string_view item) {
            if (work == WorkKind::Copy && IsFolderItem(item)) return;
            done.emplace_back(item);
            if (static_cast<int>(done.size()) == c.stopAfter) engine.RequestStop();
        };
        const size_t before = recorder.lines[JobKind::Backup].size();
        EXPECT_EQ(engine.RunBackup().end, JobEnd::Stopped);
        recorder.onItem = nullptr;

        // Reported in list order: every file up to the stop, then those that the workers had
        // finished or had in hand when the stop came (a worker's run of files may be left
        // unbegun before another worker's).
        ASSERT_GE(done.size(), static_cast<size_t>(c.stopAfter));
        EXPECT_EQ(Items(done.begin(), done.begin() + c.stopAfter),
                  Items(planned.begin(), planned.begin() + c.stopAfter));
        std::vector<bool> isDone(planned.size(), false);
        size_t at = 0;
        for (const std::string& item : done) {
            while (at < planned.size() && planned[at] != item) ++at;
            ASSERT_LT(at, planned.size()) << item << " reported out of order";
            isDone[at++] = true;
        }

        // The target holds exactly the files reported done, each whole.
        const std::set<std::string> reported(done.begin(), done.end());
        for (int i = 0; i < kNewFiles; ++i) {
            const bool isDone = reported.count(S(NewName(i))) > 0;
            EXPECT_EQ(fs::exists(T(NewName(i))), isDone) << NewName(i);
            if (isDone) {
                EXPECT_EQ(corvane::test::ReadFile(T(NewName(i))), Bytes(i, 'n'));
            }
        }
        for (int i = 0; i < kOlderFiles; ++i) {
            const bool isDone = reported.count(T(OlderName(i))) > 0;
            EXPECT_EQ(corvane::test::ReadFile(T(OlderName(i))), isDone ? Bytes(i, 'N') : "old")
                << OlderName(i);
        }
        EXPECT_EQ(TemporaryFiles(dir / "dst"), Items{});

        // The list boxes, as the job gave them up, hold what was not done.
        Items leftCopies;
        Items leftReplacements;
        for (size_t i = 0; i < planned.size(); ++i)
            if (!isDone[i]) (i < copies ? leftCopies : leftReplacements).push_back(planned[i]);
        Items copyBox;
        for (const std::string& item : recorder.boxesAtStop[{JobKind::Backup, WorkKind::Copy}])
            if (!IsFolderItem(item)) copyBox.push_back(item);
        EXPECT_EQ(Sorted(copyBox), Sorted(leftCopies));
        EXPECT_EQ(Sorted(recorder.boxesAtStop[{JobKind::Backup, WorkKind::Replace}]),
                  Sorted(leftReplacements));

        // The protocol names the steps begun and no failure.
        const Items& lines = recorder.lines[JobKind::Backup];
        for (size_t i = before; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("could not"), std::string::npos) << lines[i];
        EXPECT_EQ(recorder.failures[JobKind::Backup], 0);

        // The next run finds exactly the rest and finishes it.
        if (leftCopies.empty() && leftReplacements.empty()) {
            EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
            continue;
        }
        ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
        Items copyAgain;
        for (size_t i = 0; i < state.filesToCopy.Count(); ++i)
            copyAgain.push_back(state.filesToCopy.From(i));
        Items replaceAgain;
        for (size_t i = 0; i < state.filesToReplace.Count(); ++i)
            replaceAgain.push_back(state.filesToReplace.To(i));
        EXPECT_EQ(Sorted(copyAgain), Sorted(leftCopies));
        EXPECT_EQ(Sorted(replaceAgain), Sorted(leftReplacements));
        const RunResult second = engine.RunBackup();
        EXPECT_EQ(second.end, JobEnd::Completed);
        EXPECT_FALSE(second.failed);
        EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
        for (int i = 0; i < kNewFiles; ++i)
            EXPECT_EQ(corvane::test::ReadFile(T(NewName(i))), Bytes(i, 'n'));
        for (int i = 0; i < kOlderFiles; ++i)
            EXPECT_EQ(corvane::test::ReadFile(T(OlderName(i))), Bytes(i, 'N'));
    }
}

// The same for a stop among deletions: what was reported deleted is gone, the rest is in place
// and listed, and the next run deletes exactly the rest.
TEST_F(ExecutionWorkers, AStopAmongDeletionsLeavesTheRestInPlaceAndListed) {
    constexpr int kExtra = 40;
    auto extraName = [](int i) {
        return "d" + std::to_string(i % 4) + "/x" + std::to_string(100 + i);
    };
    struct Case {
        unsigned workers;
        int stopAfter;
    };
    const Case cases[] = {{1, 3}, {2, 1}, {2, 17}, {2, 40}, {3, 9}, {4, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE("workers " + std::to_string(c.workers) + ", stop after " +
                     std::to_string(c.stopAfter));
        fs::remove_all(dir / "src");
        fs::remove_all(dir / "dst");
        for (int i = 0; i < 4; ++i) {
            const std::string kept = "d" + std::to_string(i) + "/kept";
            MakeFile(S(kept), "kept", 1600000000000);
            MakeFile(T(kept), "kept", 1600000000000);
        }
        for (int i = 0; i < kExtra; ++i) MakeFile(T(extraName(i)), "extra");
        engine.SetFileWorkers(c.workers);
        ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
        const JobState& state = engine.state();
        Items planned;
        for (size_t i = 0; i < state.filesToDelete.Count(); ++i)
            planned.push_back(state.filesToDelete.Line(i));
        ASSERT_EQ(planned.size(), static_cast<size_t>(kExtra));

        Items done;
        recorder.onItem = [&](JobKind, WorkKind work, std::string_view item) {
            if (work != WorkKind::Delete) return;
            done.emplace_back(item);
            if (static_cast<int>(done.size()) == c.stopAfter) engine.RequestStop();
        };
        EXPECT_EQ(engine.RunBackup().end, JobEnd::Stopped);
        recorder.onItem = nullptr;

        // Reported in list order, the ones in hand at the stop after the first stopAfter.
        ASSERT_GE(done.size(), static_cast<size_t>(c.stopAfter));
        EXPECT_EQ(Items(done.begin(), done.begin() + c.stopAfter),
                  Items(planned.begin(), planned.begin() + c.stopAfter));
        size_t at = 0;
        for (const std::string& item : done) {
            while (at < planned.size() && planned[at] != item) ++at;
            ASSERT_LT(at++, planned.size()) << item << " reported out of order";
        }
        const std::set<std::string> deleted(done.begin(), done.end());
        Items left;
        for (const std::string& file : planned) {
            EXPECT_EQ(fs::exists(file), deleted.count(file) == 0) << file;
            if (deleted.count(file) == 0) left.push_back(file);
        }
        EXPECT_EQ(Sorted(recorder.boxesAtStop[{JobKind::Backup, WorkKind::Delete}]), Sorted(left));
        EXPECT_EQ(recorder.failures[JobKind::Backup], 0);

        if (left.empty()) {
            EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
            continue;
        }
        ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
        Items again;
        for (size_t i = 0; i < state.filesToDelete.Count(); ++i)
            again.push_back(state.filesToDelete.Line(i));
        EXPECT_EQ(Sorted(again), Sorted(left));
        const RunResult second = engine.RunBackup();
        EXPECT_EQ(second.end, JobEnd::Completed);
        EXPECT_FALSE(second.failed);
        EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
    }
}

#ifndef _WIN32
// Files that fail among files that go: each failure line and each item done names its own
// file, in list order, whichever worker came first.
TEST_F(ExecutionWorkers, EachOutcomeNamesItsOwnFileInListOrder) {
    MakeTrees();
    // Every third older file is read-only in the target: its replacement is refused.
    std::set<std::string> refused;
    for (int i = 0; i < kOlderFiles; i += 3) {
        chmod(T(OlderName(i)).c_str(), 0444);
        refused.insert(T(OlderName(i)));
    }
    engine.SetFileWorkers(2);
    ASSERT_EQ(engine.CollectBackup(Backup()), JobEnd::WorkFound);
    const JobState& state = engine.state();
    Items expected;
    for (size_t i = 0; i < state.filesToReplace.Count(); ++i) {
        const std::string target = state.filesToReplace.To(i);
        expected.push_back(refused.count(target) ? "File could not be replaced: " + target +
                                                       " - the target file is read-only"
                                                 : "done " + target);
    }
    Items seen;
    recorder.onItem = [&](JobKind, WorkKind work, std::string_view item) {
        if (work == WorkKind::Replace) seen.push_back("done " + std::string(item));
    };
    recorder.onLine = [&](JobKind, const std::string& line) {
        if (line.rfind("File could not", 0) == 0) seen.push_back(line);
    };
    const RunResult result = engine.RunBackup();
    EXPECT_EQ(result.end, JobEnd::Completed);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(recorder.failures[JobKind::Backup], static_cast<int>(refused.size()));
    for (int i = 0; i < kOlderFiles; ++i)
        EXPECT_EQ(corvane::test::ReadFile(T(OlderName(i))),
                  refused.count(T(OlderName(i))) ? "old" : Bytes(i, 'N'));
    EXPECT_EQ(TemporaryFiles(dir / "dst"), Items{});
}

// A run killed between putting a replacement in place and deleting the old file leaves the old
// data under a temporary name of a process that is gone: the next collection deletes it and
// lists nothing for it.
TEST_F(ExecutionWorkers, OldDataLeftUnderATemporaryNameGoesWithTheNextRun) {
    MakeFile(S("kept"), "new", 1600000000000);
    MakeFile(T("kept"), "new", 1600000000000);
    // No process has this id (beyond the largest a Linux system hands out).
    const std::string left = T(".corvane-4194305-00112233445566ff.tmp");
    MakeFile(left, "old data of kept", 1500000000000);
    EXPECT_EQ(engine.CollectBackup(Backup()), JobEnd::NothingToDo);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(corvane::test::ReadFile(T("kept")), "new");
}
#endif

}  // namespace
}  // namespace corvane::engine
