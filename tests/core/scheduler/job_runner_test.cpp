// Scheduled passes on the real synchronisation engine, over real folders.

#include "engine/sync_engine.h"
#include "platform/folders.h"
#include "protocol/protocol_line.h"
#include "scheduler/job_runner.h"
#include "scheduler/scheduled_pass.h"
#include "support/tempdir.h"
#include "tasks/definitionfile.h"

#include <gtest/gtest.h>

namespace corvane::scheduler {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

class Messages : public PassObserver {
public:
    Lines lines;
    void ProtocolLine(const std::string& line) override {
        lines.emplace_back(protocol::MessageOf(line));
    }
};

class JobRunnerPassTest : public testing::Test {
protected:
    JobRunnerPassTest() {
        for (int i = 0; i < 12; ++i) test::WriteFile(backup / ("f" + std::to_string(i)), "old");
        platform::CreateFolderPath(source.path());
    }

    // A backup task of the source into the backup, saved as a definition file.
    std::string Task(const std::string& name, int option = 0) {
        tasks::Task task;
        task.title = name;
        task.kind = tasks::kDataBackup;
        task.entries.push_back({source.path(), backup.path(), static_cast<std::uint8_t>(option)});
        const std::string path = files / (name + ".cvd");
        tasks::WriteDefinitionFile(path, task);
        return path;
    }

    bool BackupHolds(int i) const {
        return platform::FileExists(backup / ("f" + std::to_string(i)));
    }

    TempDir source;
    TempDir backup;
    TempDir files;
    engine::JobObserver quiet;
    engine::SyncEngine engine{quiet};
    JobRunner runner{engine};
    Messages protocol;
    ScheduledPass pass{runner, protocol};
};

TEST_F(JobRunnerPassTest, AnEmptiedSourceKeepsItsBackupAndSaysSo) {
    test::WriteFile(source / "new.txt", "new");
    const std::string task = Task("emptied");

    EXPECT_EQ(pass.Run({task}), PassEnd::Completed);

    for (int i = 0; i < 12; ++i) EXPECT_TRUE(BackupHolds(i)) << i;
    // Everything but the deletions was carried out.
    EXPECT_EQ(test::ReadFile(backup / "new.txt"), "new");
    EXPECT_EQ(
        protocol.lines,
        (Lines{"Scheduled tasks ", "Execute " + task,
               "Newer files might be overwritten or deleted!",
               "Deletions skipped: 12 files would have been deleted from a backup of 12 files",
               "Task completed", ""}));
}

TEST_F(JobRunnerPassTest, WithTheGuardOffOrFewDeletionsTheBackupMirrors) {
    const std::string task = Task("mirror");
    EXPECT_EQ(pass.Run({task}, PassOptions{.deletionGuard = false}), PassEnd::Completed);
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(BackupHolds(i)) << i;

    // Two of twelve files gone from the source: the guard lets them go.
    for (int i = 0; i < 12; ++i) test::WriteFile(backup / ("f" + std::to_string(i)), "old");
    for (int i = 2; i < 12; ++i) test::WriteFile(source / ("f" + std::to_string(i)), "old");
    engine::SyncEngine engine2{quiet};
    JobRunner runner2{engine2};
    Messages protocol2;
    ScheduledPass pass2{runner2, protocol2};
    EXPECT_EQ(pass2.Run({task}), PassEnd::Completed);
    EXPECT_FALSE(BackupHolds(0));
    EXPECT_FALSE(BackupHolds(1));
    EXPECT_TRUE(BackupHolds(2));
    for (const auto& line : protocol2.lines)
        EXPECT_EQ(line.rfind("Deletions", 0), std::string::npos);
}

TEST_F(JobRunnerPassTest, ALastTaskWithNothingToDoKeepsTheSchedulerArmed) {
    const std::string first = Task("a-emptied");
    const std::string last = Task("b-keeps", 1);  // keeps deleted files: nothing to do
    EXPECT_EQ(pass.Run({first, last}), PassEnd::Completed);
    EXPECT_EQ(Lines(protocol.lines.begin() + 5, protocol.lines.end()),
              (Lines{"Execute " + last, "Task completed", ""}));
    EXPECT_TRUE(engine.StopRequested());  // the engine's own end of a job found nothing to do
}

TEST_F(JobRunnerPassTest, AnEmptyReadFolderHoldsBackEvenFewDeletions) {
    // Two files in the backup, none in the source: too few for the share rule, but an empty
    // read folder is the mount point of an unplugged disk.
    TempDir emptySource;
    TempDir smallBackup;
    test::WriteFile(smallBackup / "a", "a");
    test::WriteFile(smallBackup / "b", "b");
    tasks::Task task;
    task.title = "unplugged";
    task.kind = tasks::kDataBackup;
    task.entries.push_back({emptySource.path(), smallBackup.path(), 0});
    const std::string path = files / "unplugged.cvd";
    tasks::WriteDefinitionFile(path, task);

    EXPECT_EQ(pass.Run({path}), PassEnd::Completed);

    EXPECT_TRUE(platform::FileExists(smallBackup / "a"));
    EXPECT_TRUE(platform::FileExists(smallBackup / "b"));
    EXPECT_EQ(protocol.lines[3],
              "Deletions skipped: 2 files would have been deleted from a backup of 2 files");
    EXPECT_EQ(engine.report().deletionsHeldBack, 2);
}

// The stop flag between a collection and its execution, on the runner that every caller uses.
class JobRunnerStopTest : public testing::Test {
protected:
    JobRunnerStopTest() {
        test::WriteFile(source / "a", "a");
        test::WriteFile(source / "b", "b");
        task.title = "stop";
        task.kind = tasks::kDataBackup;
        task.entries.push_back({source.path(), target.path(), 0});
    }

    TempDir source;
    TempDir target;
    tasks::Task task;
    engine::JobObserver quiet;
    engine::SyncEngine engine{quiet};
    JobRunner runner{engine};
};

TEST_F(JobRunnerStopTest, AStopRequestedAfterTheCollectionStopsTheExecutionAtOnce) {
    ASSERT_EQ(runner.Collect(engine::JobKind::Backup, task), engine::JobEnd::WorkFound);
    runner.RequestStop();
    const engine::RunResult result = runner.Execute();
    EXPECT_EQ(result.end, engine::JobEnd::Stopped);
    // No file is begun after a stop, and the lists are empty.
    EXPECT_FALSE(platform::FileExists(target / "a"));
    EXPECT_FALSE(platform::FileExists(target / "b"));
    EXPECT_EQ(engine.state().filesToCopy.Count(), 0u);
}

TEST_F(JobRunnerStopTest, AFlagLeftByAnEarlierJobDoesNotStopTheNextExecution) {
    // A stop that ended a job, and a cancel while nothing ran, both leave the flag set.
    ASSERT_EQ(runner.Collect(engine::JobKind::Backup, task), engine::JobEnd::WorkFound);
    runner.RequestStop();
    ASSERT_EQ(runner.Execute().end, engine::JobEnd::Stopped);
    runner.Cancel();
    ASSERT_TRUE(engine.StopRequested());

    ASSERT_EQ(runner.Collect(engine::JobKind::Backup, task), engine::JobEnd::WorkFound);
    EXPECT_EQ(runner.Execute().end, engine::JobEnd::Completed);
    EXPECT_EQ(test::ReadFile(target / "a"), "a");
    EXPECT_EQ(test::ReadFile(target / "b"), "b");
}

TEST_F(JobRunnerStopTest, ATransferCollectedThroughThePassInterfaceRunsAsATransfer) {
    task.kind = tasks::kDataTransfer;
    const CollectionResult found = static_cast<ScheduledJobRunner&>(runner).Collect(task);
    EXPECT_EQ(found.end, CollectionEnd::WorkFound);
    EXPECT_EQ(runner.job(), engine::JobKind::Transfer);
    runner.Run({});
    EXPECT_EQ(test::ReadFile(target / "a"), "a");
    EXPECT_TRUE(platform::FileExists(source / "a"));  // copied, not moved
}

}  // namespace
}  // namespace corvane::scheduler
