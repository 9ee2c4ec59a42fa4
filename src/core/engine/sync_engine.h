#pragma once

#include "engine/job_state.h"
#include "engine/observer.h"
#include "engine/source_record.h"
#include "engine/speed.h"
#include "tasks/task.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace corvane::engine {

// How an execution ended, and whether any file operation failed on the way (a failure line
// was written).
struct RunResult {
    JobEnd end = JobEnd::Completed;
    bool failed = false;
};

// What a job left undone, for a caller that sums a run up (corvane-run's exit status). A
// collection starts it afresh; the execution that follows adds to it.
struct JobReport {
    // Failure lines written: files or folders that could not be handled.
    std::int64_t failures = 0;
    // Entries that were passed over: a folder not reachable, source and target overlapping.
    std::int64_t entriesNotExecuted = 0;
    // Files whose deletion was held back (SkipDeletions).
    std::int64_t deletionsHeldBack = 0;

    // Something was left as it was on purpose or by necessity (not executed, held back).
    bool incomplete() const { return entriesNotExecuted > 0 || deletionsHeldBack > 0; }
};

// The synchronisation engine: the collections and executions of backup, restore and transfer
// on one job state, reporting through an observer.
//
// Threads: one job at a time runs on one worker thread, which calls the Collect... and Run...
// functions (and EndJob, StopBackupClick, ResetJobView). Another thread may only call
// RequestStop(), which sets `fullstop`; the job sees it at its next check point, empties the
// lists through EndJob on the worker side and returns JobEnd::Stopped. The observer is called
// on the worker thread.
class SyncEngine {
public:
    explicit SyncEngine(JobObserver& observer) : m_observer(observer) {}
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    JobState& state() { return m_state; }
    const JobState& state() const { return m_state; }

    // Collections ("Collect Files" on the three job pages). Each clears `fullstop` when it
    // begins, walks the task's entries in order and leaves the work lists for its execution:
    // WorkFound; NothingToDo (ended through StopBackupClick); Stopped (ended through EndJob);
    // NotStarted (a backup or restore of a task without entries).
    JobEnd CollectBackup(const tasks::Task& task);
    JobEnd CollectRestore(const tasks::Task& task);
    JobEnd CollectTransfer(const tasks::Task& task);

    // Executions: carry out the lists of the collection before, protocol every step, and return
    // with the lists empty (Completed, after the closing line; or Stopped, through EndJob). The
    // caller clears `fullstop` before it starts one (the Start handlers do).
    RunResult RunBackup();
    RunResult RunRestore();
    RunResult RunTransfer();

    // What the last collection and its execution left undone.
    const JobReport& report() const { return m_report; }

    // Drops the deletions that a backup or restore collection found (files and folders), for a
    // deletion guard of an unattended run; the report counts the files held back.
    void SkipDeletions();

    // The job ends because a stop was requested: the lists are emptied and the view reset.
    void EndJob();
    // The Stop button when no job runs (and a collection that found nothing): sets `fullstop`,
    // then EndJob.
    void StopBackupClick();
    // Brings the job view back to rest and empties all seven lists.
    void ResetJobView();

    // Thread-safe: asks the running job to stop at its next check point.
    void RequestStop() { m_state.fullstop.store(true); }
    bool StopRequested() const { return m_state.fullstop.load(); }

private:
    JobEnd CollectBackupOrRestore(const tasks::Task& task, Page page);
    // Tests the folders of entry i (Dir_A and Dir_B set); when they are unreachable or overlap,
    // writes the entry line and why it is passed over, and returns false.
    bool EntryExecutable(const tasks::Task& task, size_t i, Page page);
    RunResult RunBackupOrRestore(Page page);
    RunResult Stopped(Page page);
    void ReportUnreadableFolders(Page page, const SourceRecord& record);
    // False when a stop was requested.
    bool CreateFolders(Page page, bool touchParents);
    void FinishFolders(bool everyPair = false);

    void Write(Page page, std::string_view text);
    void WriteFailure(Page page, std::string_view text);
    void SetBar(Page page, std::int64_t position, std::int64_t maximum);
    void SetBarPosition(Page page, std::int64_t position);
    // The window may have reset the bar between jobs: send its next position whatever it is.
    void ForgetBar(Page page) { m_bars[static_cast<size_t>(page) - 1].position = -1; }
    void ClearPanels();
    void UpdateSpeed(const platform::LocalDateTime& start, std::int64_t megabytesDone,
                     SpeedFormat format);
    void Touch(std::string_view targetFolder);
    // The written folder of the entry that a target path lies in ("" when none holds it).
    std::string_view RootOf(std::string_view path) const;

    struct Bar {
        std::int64_t position = 0;
        std::int64_t maximum = 100;
    };

    JobObserver& m_observer;
    JobState m_state;
    std::array<Bar, 3> m_bars{};
    bool m_failed = false;
    JobReport m_report;
    // Target folders whose entries an execution changed (keys), for FinishFolders.
    std::unordered_set<std::string> m_touched;
};

}  // namespace corvane::engine
