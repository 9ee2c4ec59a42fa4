// Scheduled passes on the real synchronisation engine, over real folders.

#include "engine/sync_engine.h"
#include "platform/folders.h"
#include "protocol/protocol_line.h"
#include "scheduler/engine_job_runner.h"
#include "scheduler/scheduled_pass.h"
#include "support/tempdir.h"
#include "tasks/definitionfile.h"

#include <gtest/gtest.h>

namespace corvane::scheduler {
namespace {

using test::TempDir;
using Lines = std::vector<std::string>;

// Keeps only the message of each protocol line, so the expectations don't depend on the time
// stamp.
class Messages : public PassObserver {
public:
    Lines lines;
    void ProtocolLine(const std::string& line) override {
        lines.emplace_back(protocol::MessageOf(line));
    }
};

class EnginePassTest : public testing::Test {
protected:
    EnginePassTest() {
        // The backup holds twelve files, f0 to f11, and the source is empty, so each test starts
        // from a backup that the source no longer has.
        for (int i = 0; i < 12; ++i) test::WriteFile(backup / ("f" + std::to_string(i)), "old");
        platform::CreateFolderPath(source.path());
    }

    // A backup task of the source into the backup, saved as a definition file.
    std::string Task(const std::string& name, int option = 0) {
        tasks::Task task;
        task.title = name;
        task.kind = tasks::kDataBackup;
        // option is the entry's third field; the tests pass 1 for an entry that keeps deleted
        // files.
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
    // Declaration order matters: each member is built after the members it takes by reference and
    // is destroyed before them.
    engine::JobObserver quiet;
    engine::SyncEngine engine{quiet};
    EngineJobRunner runner{engine};
    Messages protocol;
    ScheduledPass pass{runner, protocol};
};

TEST_F(EnginePassTest, AnEmptiedSourceKeepsItsBackupAndSaysSo) {
    test::WriteFile(source / "new.txt", "new");
    const std::string task = Task("emptied");

    EXPECT_EQ(pass.Run({task}), PassEnd::Completed);

    // Twelve deletions out of twelve files trip the guard, so every old file stays while the new
    // file is still copied.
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

TEST_F(EnginePassTest, WithTheGuardOffOrFewDeletionsTheBackupMirrors) {
    const std::string task = Task("mirror");
    // With the guard off, the backup mirrors the empty source and loses all twelve files.
    EXPECT_EQ(pass.Run({task}, PassOptions{.deletionGuard = false}), PassEnd::Completed);
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(BackupHolds(i)) << i;

    // Two of twelve files gone from the source: the guard lets them go.
    for (int i = 0; i < 12; ++i) test::WriteFile(backup / ("f" + std::to_string(i)), "old");
    for (int i = 2; i < 12; ++i) test::WriteFile(source / ("f" + std::to_string(i)), "old");
    // A fresh engine, runner and pass, so nothing from the first pass carries over.
    engine::SyncEngine engine2{quiet};
    EngineJobRunner runner2{engine2};
    Messages protocol2;
    ScheduledPass pass2{runner2, protocol2};
    EXPECT_EQ(pass2.Run({task}), PassEnd::Completed);
    EXPECT_FALSE(BackupHolds(0));
    EXPECT_FALSE(BackupHolds(1));
    EXPECT_TRUE(BackupHolds(2));
    // Two of twelve is below ten files and not above half, so no Deletions line is written.
    for (const auto& line : protocol2.lines)
        EXPECT_EQ(line.rfind("Deletions", 0), std::string::npos);
}

TEST_F(EnginePassTest, ALastTaskWithNothingToDoKeepsTheSchedulerArmed) {
    const std::string first = Task("a-emptied");
    const std::string last = Task("b-keeps", 1);  // keeps deleted files: nothing to do
    EXPECT_EQ(pass.Run({first, last}), PassEnd::Completed);
    // The first task writes five lines: header, Execute, warning, Deletions skipped and Task
    // completed.
    EXPECT_EQ(Lines(protocol.lines.begin() + 5, protocol.lines.end()),
              (Lines{"Execute " + last, "Task completed", ""}));
    EXPECT_TRUE(engine.StopRequested());  // the engine's own end of a job found nothing to do
}

}  // namespace
}  // namespace corvane::scheduler
