/*
 * Drives ScheduledPass with a fake runner and a recording observer, and checks what it does for
 * each listed definition file. The checks cover which collections and runs it asks for and the
 * protocol lines and observer events it writes. They also cover how it goes on after missing,
 * unloadable or throwing tasks. One test sends Stop from a second thread while the worker is
 * inside a collection. The deletion guard's thresholds are checked directly, and also through the
 * skipDeletions flag that the pass hands to Run.
 */
#include "scheduler/deletion_guard.h"
#include "scheduler/schedule_list.h"
#include "scheduler/scheduled_pass.h"
#include "support/tempdir.h"
#include "tasks/definitionfile.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace corvane::scheduler {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// The message of a protocol line: what follows its first TAB.
std::string MessageOf(const std::string& line) {
    // A line without a TAB is returned marked, so a missing stamp shows up in a failed comparison
    // instead of passing as a message.
    const auto tab = line.find('\t');
    return tab == std::string::npos ? "<no tab: " + line + ">" : line.substr(tab + 1);
}

// Records what the pass asks of the jobs; each task's title picks its collection result.
class FakeRunner : public ScheduledJobRunner {
public:
    // A title with no entry collects as WorkFound, with every other field at its default.
    std::map<std::string, CollectionResult> results;  // by task title
    // Called inside Collect before the result is chosen, so a test can change the list, throw or
    // block there.
    std::function<void(const tasks::Task&)> onCollect;
    Lines calls;
    // One RunOptions per Run call, so that skipDeletions can be checked.
    std::vector<RunOptions> runs;
    int stopRequests = 0;

    CollectionResult Collect(const tasks::Task& task) override {
        calls.push_back("collect " + task.title +
                        (tasks::IsBackup(task.kind) ? " backup" : " transfer"));
        if (onCollect) onCollect(task);
        const auto it = results.find(task.title);
        return it != results.end() ? it->second : CollectionResult{CollectionEnd::WorkFound};
    }
    void Run(const RunOptions& options) override {
        calls.push_back("run");
        runs.push_back(options);
    }
    void RequestStop() override { ++stopRequests; }
};

class RecordingObserver : public PassObserver {
public:
    Lines lines;  // the messages in the order written (the pane shows them reversed)
    Lines events;
    void ProtocolLine(const std::string& line) override { lines.push_back(MessageOf(line)); }
    void TaskDone() override { events.push_back("scroll"); }
    void TaskLoaded(const std::string& path, const tasks::Task& task) override {
        events.push_back("loaded " + task.title + " " + path);
    }
    // Records how many lines were written by then, which places FilesDone relative to the
    // protocol.
    void FilesDone() override { events.push_back("done after " + std::to_string(lines.size())); }
};

class ScheduledPassTest : public testing::Test {
protected:
    std::string Task(const std::string& name, int kind) {
        const std::string path = dir / (name + ".cvd");
        tasks::Task task;
        task.title = name;
        task.kind = kind;
        // The entries' folders never exist, and the fake runner doesn't touch them.
        task.entries.push_back({dir / "src", dir / "dst", 0});
        tasks::WriteDefinitionFile(path, task);
        return path;
    }

    TempDir dir;
    FakeRunner runner;
    RecordingObserver observer;
    ScheduledPass pass{runner, observer};
};

TEST_F(ScheduledPassTest, RunsTheListedFilesAndSkipsMissingOnesSilently) {
    const std::string a = Task("a", tasks::kDataBackup);
    const std::string b = Task("b", tasks::kDataTransfer);
    // The fields in order are the end, a flag, the number of files to delete and the number held;
    // 0 of 5 doesn't trip the guard.
    runner.results["a"] = {CollectionEnd::WorkFound, true, 0, 5};
    runner.results["b"] = {CollectionEnd::WorkFound, true, 0, 5};

    EXPECT_EQ(pass.Run({a, dir / "missing.cvd", b}), PassEnd::Completed);

    // The missing file leaves no line at all. The warning follows only the backup a, and FilesDone
    // comes after six lines, before the closing empty line.
    EXPECT_EQ(observer.lines, (Lines{"Scheduled tasks ", "Execute " + a,
                                     "Newer files might be overwritten or deleted!",
                                     "Task completed", "Execute " + b, "Task completed", ""}));
    EXPECT_EQ(runner.calls, (Lines{"collect a backup", "run", "collect b transfer", "run"}));
    EXPECT_FALSE(runner.runs[0].skipDeletions);
    EXPECT_EQ(observer.events,
              (Lines{"loaded a " + a, "scroll", "loaded b " + b, "scroll", "done after 6"}));
}

TEST_F(ScheduledPassTest, NothingToDoInTheLastTaskKeepsTheSchedulerArmed) {
    const std::string a = Task("a", tasks::kDataBackup);
    const std::string z = Task("z", tasks::kDataTransfer);
    runner.results["z"] = {CollectionEnd::NothingToDo};

    EXPECT_EQ(pass.Run({a, z}), PassEnd::Completed);
    // z's NothingToDo means no run, yet the pass still writes Task completed and the closing empty
    // line and ends Completed.
    EXPECT_EQ(runner.calls, (Lines{"collect a backup", "run", "collect z transfer"}));
    EXPECT_EQ(observer.lines.back(), "");
    EXPECT_EQ(observer.lines[observer.lines.size() - 2], "Task completed");
}

TEST_F(ScheduledPassTest, AnUnloadableFileIsProtocolledAndThePassGoesOn) {
    const std::string bad = dir / "bad.cvd";
    test::WriteFile(bad, "Title\r\nnot a kind\r\n");
    const std::string folder = dir / "folder.cvd";
    test::WriteFile(folder + "/inside", "");  // exists, but is a folder: skipped as missing
    const std::string b = Task("b", tasks::kDataBackup);

    EXPECT_EQ(pass.Run({bad, folder, b}), PassEnd::Completed);

    ASSERT_EQ(observer.lines.size(), 5u);
    EXPECT_EQ(observer.lines[1].rfind("Task not loaded: " + bad + ": line 2: ", 0), 0u)
        << observer.lines[1];
    EXPECT_EQ(observer.lines[2], "Execute " + b);
    EXPECT_EQ(runner.calls, (Lines{"collect b backup", "run"}));
    EXPECT_EQ(observer.events.front(), "loaded b " + b);  // the broken file never became the task
}

TEST_F(ScheduledPassTest, AnEmptyListEndsTheScheduleWithoutJobs) {
    // An empty list ends as EmptyList with only the header and the closing line, and FilesDone
    // comes after the one header line.
    EXPECT_EQ(pass.Run({}), PassEnd::EmptyList);
    EXPECT_EQ(observer.lines, (Lines{"Scheduled tasks ", ""}));
    EXPECT_TRUE(runner.calls.empty());
    EXPECT_EQ(observer.events, Lines{"done after 1"});
}

TEST_F(ScheduledPassTest, WorksOnItsCopyWhileTheListChanges) {
    ScheduleList list;
    list.Add(Task("a", tasks::kDataBackup));
    list.Add(Task("b", tasks::kDataBackup));
    list.Add(Task("c", tasks::kDataBackup));
    // "Remove" pressed twice during the first job empties the window's list.
    runner.onCollect = [&](const tasks::Task& task) {
        if (task.title == "a") {
            list.RemoveAt(2);
            list.RemoveAt(1);
        }
    };
    // Removals from the window's list during a's collection don't shorten the pass: all three
    // files are collected and run.
    EXPECT_EQ(pass.Run(list.paths()), PassEnd::Completed);
    EXPECT_EQ(runner.calls, (Lines{"collect a backup", "run", "collect b backup", "run",
                                   "collect c backup", "run"}));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(ScheduledPassTest, AJobThatThrowsIsProtocolledAndThePassGoesOn) {
    const std::string a = Task("a", tasks::kDataBackup);
    const std::string b = Task("b", tasks::kDataBackup);
    runner.onCollect = [](const tasks::Task& task) {
        if (task.title == "a") throw std::runtime_error("disk on fire");
    };
    EXPECT_EQ(pass.Run({a, b}), PassEnd::Completed);
    // The exception's text is written as Task failed with the path. a gets no run, and b still
    // runs.
    EXPECT_EQ(observer.lines[2], "Task failed: " + a + ": disk on fire");
    EXPECT_EQ(runner.calls, (Lines{"collect a backup", "collect b backup", "run"}));
}

// The user's Stop arrives from the GUI thread while the worker is inside a job.
TEST_F(ScheduledPassTest, StopDuringAPassEndsTheJobInHandAndRunsNoLaterFile) {
    const std::string a = Task("a", tasks::kDataBackup);
    const std::string b = Task("b", tasks::kDataBackup);
    std::mutex mutex;
    std::condition_variable changed;
    bool inJob = false;
    // Marks the worker as inside the job, then blocks until the pass reports the stop. Both sides
    // use the one mutex, so the wake-up can't be lost.
    runner.onCollect = [&](const tasks::Task&) {
        std::unique_lock lock(mutex);
        inJob = true;
        changed.notify_all();
        changed.wait(lock, [&] { return pass.StopRequested(); });
    };
    PassEnd end = PassEnd::Completed;
    std::thread worker([&] { end = pass.Run({a, b}); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inJob; });
        // RequestStop is called with the mutex held, after the worker has said it is waiting.
        pass.RequestStop();
        changed.notify_all();
    }
    worker.join();

    EXPECT_EQ(end, PassEnd::Stopped);
    // The stop reaches the runner once. a's collection is not followed by a run and b is never
    // collected, yet a still gets Task completed.
    EXPECT_EQ(runner.stopRequests, 1);
    EXPECT_EQ(runner.calls, Lines{"collect a backup"});  // no execution, no second file
    EXPECT_EQ(observer.lines, (Lines{"Scheduled tasks ", "Execute " + a, "Task completed", ""}));
}

// The guard trips when at least ten files are to go and they are more than half the backup: 10 of
// 19 trips, while 10 of 20 and 9 of 9 don't. With an empty read folder any deletion trips it, but
// zero deletions never do.
TEST(DeletionGuard, TripsAboveHalfAndFromTenFiles) {
    struct Case {
        std::int64_t toDelete;
        std::int64_t held;
        bool trips;
        std::int64_t emptyReadFolders = 0;
    };
    const Case cases[] = {
        {0, 0, false},
        {9, 9, false},
        {10, 10, true},
        {10, 19, true},
        {10, 20, false},
        {11, 21, true},
        {500, 1000, false},
        {501, 1000, true},
        {9, 1, false},
        {3, 1000, false},
        {1000000, 1000000, true},
        // An entry read from an empty folder (an empty mount point) trips it at any number.
        {1, 1, true, 1},
        {1, 1000, true, 1},
        {0, 5, false, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeletionGuardTrips(c.toDelete, c.held, c.emptyReadFolders), c.trips)
            << c.toDelete << " of " << c.held << ", empty read folders " << c.emptyReadFolders;
    EXPECT_EQ(DeletionsSkippedText(12, 20),
              "Deletions skipped: 12 files would have been deleted from a backup of 20 files");
}

TEST_F(ScheduledPassTest, GuardedBackupRunsWithoutItsDeletionsAndSaysSo) {
    const std::string emptied = Task("emptied", tasks::kDataBackup);
    const std::string pruned = Task("pruned", tasks::kDataBackup);
    const std::string moved = Task("moved", tasks::kDataTransfer);
    runner.results["emptied"] = {CollectionEnd::WorkFound, true, 40, 40};
    runner.results["pruned"] = {CollectionEnd::WorkFound, true, 12, 30};
    runner.results["moved"] = {CollectionEnd::WorkFound, false, 40, 40};

    // emptied trips at 40 of 40, and pruned's 12 of 30 isn't above half. The transfer moved isn't
    // held back even at 40 of 40.
    pass.Run({emptied, moved, pruned});
    ASSERT_EQ(runner.runs.size(), 3u);
    EXPECT_TRUE(runner.runs[0].skipDeletions);
    EXPECT_FALSE(runner.runs[1].skipDeletions);  // a transfer deletes nothing
    EXPECT_FALSE(runner.runs[2].skipDeletions);
    // Index 3 follows the header, Execute and the warning.
    EXPECT_EQ(observer.lines[3],
              "Deletions skipped: 40 files would have been deleted from a backup of 40 files");
    EXPECT_EQ(observer.lines[4], "Task completed");
    EXPECT_EQ(std::count_if(observer.lines.begin(), observer.lines.end(),
                            [](const std::string& l) { return l.rfind("Deletions", 0) == 0; }),
              1);
}

TEST_F(ScheduledPassTest, GuardSwitchedOffLetsTheDeletionsRun) {
    const std::string emptied = Task("emptied", tasks::kDataBackup);
    runner.results["emptied"] = {CollectionEnd::WorkFound, true, 40, 40};
    // With the guard off, the 40 deletions run and no Deletions line is written.
    pass.Run({emptied}, PassOptions{.deletionGuard = false});
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_FALSE(runner.runs[0].skipDeletions);
    EXPECT_EQ(observer.lines,
              (Lines{"Scheduled tasks ", "Execute " + emptied,
                     "Newer files might be overwritten or deleted!", "Task completed", ""}));
}

}  // namespace
}  // namespace corvane::scheduler
