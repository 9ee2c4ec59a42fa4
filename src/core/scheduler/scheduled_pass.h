#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tasks/task.h"

namespace corvane::scheduler {

// How the collection of a scheduled job ended.
enum class CollectionEnd {
    WorkFound,    // the lists hold work: Run carries it out
    NothingToDo,  // nothing to copy, replace or delete (also a task without entries)
    Stopped,      // a stop request ended the collection
};

// What the collection of a scheduled job found.
struct CollectionResult {
    CollectionEnd end = CollectionEnd::NothingToDo;
    // A backup would overwrite newer target files or delete files.
    bool overwritesOrDeletes = false;
    // A backup's files on the delete list (entries that keep deleted files put none there), and
    // the files its walks met in the target folders of all entries.
    std::int64_t filesToDelete = 0;
    std::int64_t targetFiles = 0;
    // Entries with deletions whose read folder held nothing at all.
    std::int64_t emptyReadFolders = 0;
};

struct RunOptions {
    // Carry out everything but the deletions: no file of the delete list is deleted and no
    // folder that exists only in the target is removed. Copies and replacements go on.
    bool skipDeletions = false;
};

// The jobs of a pass, run as the job pages run them but without any question. All calls but
// RequestStop come from the thread that runs the pass, one job at a time.
class ScheduledJobRunner {
public:
    virtual ~ScheduledJobRunner() = default;

    // Collects the task: a backup when tasks::IsBackup(task.kind), else a transfer, with the
    // protocol lines of "Collect Files" in the job page's pane. A restore is never scheduled.
    virtual CollectionResult Collect(const tasks::Task& task) = 0;
    // Executes what the last Collect found (only called after WorkFound).
    virtual void Run(const RunOptions& options) = 0;
    // Thread-safe: the job in hand ends at its next check point. A stop requested while no job
    // runs may be forgotten by the next Collect; the pass runs no job after a stop anyway.
    virtual void RequestStop() = 0;
};

// What a pass reports to the window. Called on the thread that runs the pass.
class PassObserver {
public:
    virtual ~PassObserver() = default;

    // A line of the pass's protocol: time stamp, '\t', text. Lines come oldest first.
    virtual void ProtocolLine(const std::string& line) = 0;
    // A file's task has been run (its "Task completed" line was just written).
    virtual void TaskDone() {}
    // The file was read: its task is the open task now, as after opening the file by hand.
    virtual void TaskLoaded(const std::string& path, const tasks::Task& task);
    // Every listed file has had its turn: the jobs are at rest again. The pass's closing line
    // follows.
    virtual void FilesDone() {}
};

enum class PassEnd {
    Completed,  // the scheduler stays armed: re-enable the timer, mail the protocol
    Stopped,    // the user's Stop ended the pass: the timer stays off, no mail
    EmptyList,  // nothing was listed: the scheduler ends as after a stop, no mail
};

struct PassOptions {
    // The "Deletion Guard" setting.
    bool deletionGuard = true;
};

// One pass over the schedule list. Make one object per pass: the window keeps it while the
// pass runs on the worker thread, so that its Stop can reach it.
class ScheduledPass {
public:
    ScheduledPass(ScheduledJobRunner& runner, PassObserver& observer)
        : m_runner(runner), m_observer(observer) {}
    ScheduledPass(const ScheduledPass&) = delete;
    ScheduledPass& operator=(const ScheduledPass&) = delete;

    // Runs the files of `paths`, a copy of the list taken when the pass began (the window may
    // change its list meanwhile), in their order:
    // writes "Scheduled tasks ", skips files that do not exist without a line, loads each
    // other file (a file that cannot be loaded gets a line with its path and the reason, and
    // the pass goes on), writes "Execute " + path, collects and runs its job, writes "Task
    // completed"; then FilesDone and the closing line (time stamp and '\t' alone).
    // A job that finds nothing to do does not end the schedule; only RequestStop does: then
    // the job in hand ends and no later file runs.
    PassEnd Run(std::vector<std::string> paths, const PassOptions& options = {});

    // Thread-safe: the user's Stop.
    void RequestStop();
    bool StopRequested() const { return m_stop.load(); }

private:
    void RunFile(const std::string& path, const PassOptions& options);
    void Write(const std::string& text);

    ScheduledJobRunner& m_runner;
    PassObserver& m_observer;
    std::atomic<bool> m_stop{false};
};

}  // namespace corvane::scheduler
