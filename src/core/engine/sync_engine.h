#pragma once

#include "engine/job_state.h"
#include "engine/observer.h"
#include "engine/tree_record.h"
#include "engine/work_list.h"
#include "engine/speed.h"
#include "platform/clock.h"
#include "tasks/task.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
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
// functions (and EndStopped, CancelJob, DiscardWork). Another thread may only call
// RequestStop(), which sets `stopFlag`; the job sees it at its next check point, empties the
// lists through EndStopped on the worker side and returns JobEnd::Stopped. The observer is
// called on the worker thread. The files of a copy, replace or move step are carried across by
// threads of their own (FileWorkers), which hand each outcome back to the worker thread: it
// alone reports them. A stop lets those threads finish the file in hand and start no other.
class SyncEngine {
public:
    explicit SyncEngine(JobObserver& observer) : m_observer(observer) {}
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    JobState& state() { return m_state; }
    const JobState& state() const { return m_state; }

    // Collections. Each clears `stopFlag` when it begins, walks the task's entries in order and
    // leaves the work lists for its execution: WorkFound; NothingToDo (ended through
    // CancelJob); Stopped (ended through EndStopped); NotStarted (a backup or restore of a task
    // without entries).
    JobEnd Collect(JobKind job, const tasks::Task& task);
    JobEnd CollectBackup(const tasks::Task& task) { return Collect(JobKind::Backup, task); }
    JobEnd CollectRestore(const tasks::Task& task) { return Collect(JobKind::Restore, task); }
    JobEnd CollectTransfer(const tasks::Task& task) { return Collect(JobKind::Transfer, task); }

    // Executions: carry out the lists of the collection before, protocol every step, and return
    // with the lists empty (Completed, after the closing line; or Stopped, through EndStopped).
    // An execution clears the stop flag that an earlier job left set; a stop requested since
    // the collection began that no job has ended through yet stops it at its first check.
    RunResult Run(JobKind job);
    RunResult RunBackup() { return Run(JobKind::Backup); }
    RunResult RunRestore() { return Run(JobKind::Restore); }
    RunResult RunTransfer() { return Run(JobKind::Transfer); }

    // How many threads carry the files of a copy, replace or move step across (at least one).
    // The default is kFileWorkers, or the number in the environment variable
    // CORVANE_FILE_WORKERS (1 to 16) where it is set.
    void SetFileWorkers(unsigned count) { m_fileWorkers = count < 1 ? 1 : count; }
    unsigned FileWorkers() const { return m_fileWorkers; }
    static constexpr unsigned kFileWorkers = 2;

    // What the last collection and its execution left undone.
    const JobReport& report() const { return m_report; }

    // Drops the deletions that a backup or restore collection found (files and folders), for a
    // deletion guard of an unattended run; the report counts the files held back.
    void SkipDeletions(JobKind job);

    // The job ends because a stop was requested: the lists are emptied and the work discarded.
    void EndStopped();
    // A stop while no job runs (and the end of a collection that found nothing): sets
    // `stopFlag`, then EndStopped.
    void CancelJob();
    // Empties all seven lists and discards what was collected.
    void DiscardWork();

    // Thread-safe: asks the running job to stop at its next check point.
    void RequestStop() {
        m_stopRequests.fetch_add(1);
        m_state.stopFlag.store(true);
    }
    bool StopRequested() const { return m_state.stopFlag.load(); }

private:
    JobEnd CollectBackupOrRestore(const tasks::Task& task, JobKind job);
    JobEnd CollectTransferEntries(const tasks::Task& task);
    // Tests the folders of entry i (readFolder and writtenFolder set); when they are
    // unreachable or overlap, writes the entry line and why it is passed over, and returns
    // false.
    bool EntryCanRun(const tasks::Task& task, size_t i, JobKind job);
    RunResult RunBackupOrRestore(JobKind job);
    RunResult RunTransferSteps();
    RunResult Stopped(JobKind job);
    JobEnd CollectionStopped(JobKind job);
    // The totals of the collection just made (after its last entry), reported.
    CollectionTotals ReportTotals(JobKind job);
    void ReportUnreadableFolders(JobKind job, const TreeRecord& record);
    // False when a stop was requested.
    bool CreateFolders(JobKind job, bool touchParents);
    // Also after a collection that found nothing to do (everyPair; nothing is touched then).
    void FinishFolders(bool everyPair = false);
    // An execution's start: clears the stop flag that an earlier job left set; a stop that was
    // requested and has not ended a job yet keeps it set.
    void ClearStaleStop();
    // The stops requested so far are done with: a job ended through them, or a collection
    // begins (it starts afresh, as a new job).
    void ForgetStopRequests() { m_stopsSeen = m_stopRequests.load(); }

    // One file step of an execution: carries every item of its list across on the file
    // workers, and reports each in list order on the job's thread.
    struct FileStep {
        Step step;
        WorkKind work;
        const PairList* list;
        std::string_view failure;  // the failure line's beginning
        bool byTarget;             // the item done and the failure name the target file
        bool move;                 // the file is moved instead of copied
        bool touchFolders;         // the target folders take their sources' times afterwards
        SpeedFormat format;
    };
    // Does items 0..n-1 by `doItem` (true: done; else the reason) on the file workers, and
    // hands every begun item's outcome to `report` on the job's thread, in list order. A stop
    // lets the items in hand finish (they are reported) and begins no other. False when a stop
    // was requested.
    using ItemWork = std::function<bool(size_t, std::string&)>;
    using ItemReport = std::function<void(size_t, bool, const std::string&)>;
    bool RunOnFileWorkers(size_t n, const ItemWork& doItem, const ItemReport& report);
    // False when a stop was requested. `bytes` counts the bytes carried across by the steps of
    // the execution so far.
    bool RunFileStep(JobKind job, const FileStep& step, const platform::LocalDateTime& start,
                     double& bytes);

    void BeginStep(JobKind job, Step step);
    void EndStep(JobKind job, Step step);
    void Write(JobKind job, std::string_view text);
    void WriteFailure(JobKind job, std::string_view text, std::string_view path,
                      std::string_view reason);
    void SetBar(JobKind job, std::int64_t position, std::int64_t maximum);
    void SetBarPosition(JobKind job, std::int64_t position);
    // The window may have reset the bar between jobs: send its next position whatever it is.
    void ForgetBar(JobKind job) { m_bars[static_cast<size_t>(job) - 1].position = -1; }
    void UpdateSpeed(JobKind job, const platform::LocalDateTime& start, std::int64_t megabytesDone,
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
    // Stop requests made, and those of them done with.
    std::atomic<std::uint64_t> m_stopRequests{0};
    std::uint64_t m_stopsSeen = 0;
    unsigned m_fileWorkers = DefaultFileWorkers();
    static unsigned DefaultFileWorkers();
};

}  // namespace corvane::engine
