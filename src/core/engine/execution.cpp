// The execution phase: backup, restore and transfer.
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/job_texts.h"
#include "engine/sync_engine.h"
#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/walk.h"
#include "protocol/protocol_line.h"

namespace corvane::engine {
namespace {

constexpr int kCreationPasses = 4;
constexpr int kRemovalPasses = 100;

// A file that is no longer there counts as deleted: two entries with one target list a file
// twice, and its second deletion is no failure.
bool Gone(const std::string& path) {
    platform::FileStamp stamp;
    return !platform::LookupFile(path, stamp) && !platform::DirectoryExists(path);
}

// The speed figures are measured at the first file of a step and at every this many after it.
constexpr size_t kSpeedCadence = 20;

// The most items that a file worker takes at a time.
constexpr size_t kRunLength = 16;

}  // namespace

// Creates the folders of foldersToCreate, parents first; a folder whose creation waits for
// another (several entries, a parent made later in the list) gets further passes. What is
// still missing then gets a failure line with the system's reason.
bool SyncEngine::CreateFolders(JobKind job, bool touchParents) {
    JobState& s = m_state;
    const size_t n = s.foldersToCreate.Count();
    std::vector<std::string> reasons(n);
    std::vector<bool> created(n, false);
    std::string path;
    for (int pass = 0; pass < kCreationPasses; ++pass) {
        bool allCreated = true;
        for (size_t i = 0; i < n; ++i) {
            if (created[i]) continue;
            if (touchParents) SetBarPosition(job, static_cast<std::int64_t>(i));
            path.assign(s.foldersToCreate.Line(i));
            if (platform::ForceDirectories(path, &reasons[i], RootOf(path))) {
                created[i] = true;
                if (i < s.newFolderSources.size())
                    m_observer.ItemDone(job, WorkKind::Copy,
                                        s.newFolderSources[i] + platform::kPathSeparator);
                Touch(path);
                if (touchParents) Touch(platform::ParentFolder(path));
            } else {
                allCreated = false;
            }
            if (s.stopFlag.load()) return false;
        }
        if (allCreated) return true;
    }
    for (size_t i = 0; i < n; ++i)
        if (!created[i])
            WriteFailure(job,
                         FailureText("Directory could not be created: ", s.foldersToCreate.Line(i),
                                     reasons[i]),
                         s.foldersToCreate.Line(i), reasons[i]);
    return true;
}

unsigned SyncEngine::DefaultFileWorkers() {
    static const unsigned count = [] {
        const char* text = std::getenv("CORVANE_FILE_WORKERS");
        const int asked = text ? std::atoi(text) : 0;
        return asked >= 1 && asked <= 16 ? static_cast<unsigned>(asked) : kFileWorkers;
    }();
    return count;
}

RunResult SyncEngine::Run(JobKind job) {
    ClearStaleStop();
    // Each folder is opened about once, not once per file in it.
    const platform::ReuseFolderHandles folderHandles;
    return job == JobKind::Transfer ? RunTransferSteps() : RunBackupOrRestore(job);
}

// The items of a step are done by worker threads, each taking the next item of the list as it
// comes free; the job thread hands their outcomes on in list order, so that the observer hears
// only from it, and the lists and the protocol read as they would from one thread. A stop lets
// every worker finish the item in hand and take no other; what the workers did before they saw
// it is reported all the same.
bool SyncEngine::RunOnFileWorkers(size_t n, const ItemWork& doItem, const ItemReport& report) {
    struct Outcome {
        bool ready = false;
        bool begun = true;  // false: left unbegun by a stop
        bool done = false;
        std::string reason;
    };
    std::mutex mutex;
    std::condition_variable readyOne;
    std::condition_variable roomFree;
    std::deque<Outcome> waiting;  // the outcomes from `reported` on, in list order
    size_t reported = 0;
    unsigned running = 0;
    size_t next = 0;  // the next item to take

    // A worker takes a run of items at a time, so that the workers are seldom in one folder
    // at once (files created side by side in one folder wait for each other in the system);
    // runs of one item where the list is short. A worker takes its next run only while fewer
    // than `ahead` items past the ones reported are done or in hand: what the job shows stays
    // close to what is done, also while the observer is slow. On a stop a worker finishes the
    // file in hand and leaves the rest of its run unbegun.
    // The threads wake each other only when there is something to do: a worker wakes the job's
    // thread at the end of a run that made the next outcome to report ready, and the job's
    // thread takes every outcome ready at once and wakes the workers only when one waits for
    // room.
    const size_t workers = std::min<size_t>(m_fileWorkers, n);
    const size_t run = workers > 1 ? std::clamp<size_t>(n / (workers * 8), 1, kRunLength) : 1;
    const size_t ahead = std::max<size_t>(1, workers) * run;
    bool jobWaits = false;      // the job's thread sleeps until the next outcome is ready
    size_t workersWaiting = 0;  // workers that sleep until there is room
    auto frontReady = [&] { return !waiting.empty() && waiting.front().ready; };
    auto work = [&] {
        // Each worker keeps the folders it works in open, as the job's thread does.
        const platform::ReuseFolderHandles folderHandles;
        std::string reason;
        std::unique_lock<std::mutex> lock(mutex);
        auto mayGoOn = [&] {
            return m_state.stopFlag.load() || next >= n || next < reported + ahead;
        };
        for (;;) {
            if (!mayGoOn()) {
                ++workersWaiting;
                roomFree.wait(lock, mayGoOn);
                --workersWaiting;
            }
            if (m_state.stopFlag.load() || next >= n) break;
            const size_t first = next;
            const size_t end = std::min(n, first + run);
            next = end;
            for (size_t i = first; i < end; ++i) {
                const bool begun = i == first || !m_state.stopFlag.load();
                bool carried = false;
                reason.clear();
                if (begun) {
                    lock.unlock();
                    carried = doItem(i, reason);
                    lock.lock();
                }
                const size_t slot = i - reported;
                if (waiting.size() <= slot) waiting.resize(slot + 1);
                waiting[slot] = {true, begun, carried, std::move(reason)};
            }
            if (jobWaits && frontReady()) {
                jobWaits = false;
                lock.unlock();
                readyOne.notify_one();
                lock.lock();
            }
        }
        if (--running == 0) {
            lock.unlock();
            readyOne.notify_one();
        }
    };

    std::vector<std::thread> threads;
    if (workers > 1) {
        for (size_t w = 0; w < workers; ++w) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++running;
            }
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                // No more threads to be had: the ones that started do the step.
                const std::lock_guard<std::mutex> lock(mutex);
                --running;
                break;
            }
        }
    }
    if (threads.empty()) {
        // One item at a time on the job's own thread.
        std::string reason;
        for (size_t i = 0; i < n; ++i) {
            reason.clear();
            const bool done = doItem(i, reason);
            report(i, done, reason);
            if (m_state.stopFlag.load()) return false;
        }
        return true;
    }

    std::vector<Outcome> batch;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!frontReady() && running > 0) {
            jobWaits = true;
            readyOne.wait(lock, [&] { return frontReady() || running == 0; });
            jobWaits = false;
        }
        batch.clear();
        for (; frontReady(); waiting.pop_front()) batch.push_back(std::move(waiting.front()));
        if (batch.empty()) break;  // every worker has ended
        const size_t first = reported;
        reported += batch.size();
        const bool wakeWorkers = workersWaiting > 0;
        lock.unlock();
        if (wakeWorkers) roomFree.notify_all();
        for (size_t k = 0; k < batch.size(); ++k)
            if (batch[k].begun) report(first + k, batch[k].done, batch[k].reason);
        lock.lock();
    }
    lock.unlock();
    for (std::thread& thread : threads) thread.join();
    return !m_state.stopFlag.load();
}

bool SyncEngine::RunFileStep(JobKind job, const FileStep& step,
                             const platform::LocalDateTime& start, double& bytes) {
    const PairList& list = *step.list;
    // The old data of replacements is deleted beside the copying; all of it is gone before
    // the step ends (whatever way it ends).
    platform::OldDataDeleter oldData;
    auto carry = [&](size_t i, std::string& reason) {
        const std::string from = list.From(i);
        const std::string to = list.To(i);
        // A moved file replaces an older copy in the target: the collection chose it because
        // the target has none or an older one.
        return step.move ? platform::FileMove(from, to, &reason, true, RootOf(to))
                         : platform::FileCopy(from, to, &reason, RootOf(to), &oldData);
    };
    auto report = [&](size_t i, bool carried, const std::string& reason) {
        bytes += static_cast<double>(list.Size(i));
        const std::int64_t done = Megabytes(bytes);
        const std::string item = step.byTarget ? list.To(i) : list.From(i);
        if (carried) {
            if (step.touchFolders) Touch(platform::ParentFolder(list.To(i)));
            m_observer.ItemDone(job, step.work, item);
        } else {
            WriteFailure(job, FailureText(step.failure, item, reason), item, reason);
        }
        SetBarPosition(job, done);
        if (i % kSpeedCadence == 0) UpdateSpeed(job, start, done, step.format);
    };
    return RunOnFileWorkers(list.Count(), carry, report);
}

RunResult SyncEngine::RunBackupOrRestore(JobKind job) {
    JobState& s = m_state;
    m_failed = false;
    ForgetBar(job);
    m_touched.clear();
    s.filesToDelete.Compact();
    s.foldersToDelete.Compact();
    s.foldersToCreate.Compact();
    std::string path;

    if (!s.filesToDelete.Empty()) {
        s.undeletableFiles.Clear();
        std::vector<std::string> reasons;
        BeginStep(job, Step::DeleteFiles);
        const size_t n = s.filesToDelete.Count();
        SetBar(job, 0, static_cast<std::int64_t>(n) - 1);
        // Freeing a file's data mostly waits on the system: the file workers delete side by
        // side.
        auto erase = [&](size_t i, std::string& reason) {
            const std::string file = s.filesToDelete.Line(i);
            const std::string_view root = RootOf(file);
            platform::ClearFileAttributes(file, root);
            return platform::FileDelete(file, &reason, root) || Gone(file);
        };
        auto report = [&](size_t i, bool deleted, const std::string& reason) {
            SetBarPosition(job, static_cast<std::int64_t>(i));
            path.assign(s.filesToDelete.Line(i));
            if (deleted) {
                Touch(platform::ParentFolder(path));
                m_observer.ItemDone(job, WorkKind::Delete, path);
            } else {
                s.undeletableFiles.Add(path);
                reasons.push_back(reason);
            }
        };
        if (!RunOnFileWorkers(n, erase, report)) return Stopped(job);
        if (!s.undeletableFiles.Empty()) {
            Write(job, "The following file(s) could not be deleted - access denied.");
            for (size_t i = 0; i < s.undeletableFiles.Count(); ++i) {
                const std::string_view file = s.undeletableFiles.Line(i);
                WriteFailure(job, FailureText({}, file, reasons[i]), file, reasons[i]);
            }
            m_observer.ListContents(job, WorkKind::Delete, TextItems(s.undeletableFiles.Lines()));
        }
        s.undeletableFiles.Clear();
        s.filesToDelete.Clear();
        EndStep(job, Step::DeleteFiles);
    }

    if (!s.foldersToCreate.Empty()) {
        BeginStep(job, Step::CreateFolders);
        SetBar(job, 0, static_cast<std::int64_t>(s.foldersToCreate.Count()) - 1);
        if (!CreateFolders(job, true)) return Stopped(job);
        EndStep(job, Step::CreateFolders);
    }

    const platform::LocalDateTime start = platform::LocalNow();

    if (!s.filesToCopy.Empty() || !s.filesToReplace.Empty()) {
        SetBar(job, 0, s.megabytesToCarry);
        double bytes = 0;
        const FileStep copy{
            Step::CopyFiles, WorkKind::Copy, &s.filesToCopy, "File could not be copied: ",
            false,           false,          true,           SpeedFormat::Rounded};
        const FileStep replace{Step::ReplaceFiles,
                               WorkKind::Replace,
                               &s.filesToReplace,
                               "File could not be replaced: ",
                               true,
                               false,
                               true,
                               SpeedFormat::Cut};
        for (const FileStep* step : {&copy, &replace}) {
            BeginStep(job, step->step);
            if (!RunFileStep(job, *step, start, bytes)) return Stopped(job);
            EndStep(job, step->step);
        }
    }

    // Remove folders: backwards through the list, so that the deepest go first; a parent that
    // still held a folder goes in a later pass.
    if (!s.foldersToDelete.Empty()) {
        BeginStep(job, Step::RemoveFolders);
        SetBar(job, 0, static_cast<std::int64_t>(s.foldersToDelete.Count()) - 1);
        for (int pass = 0; pass < kRemovalPasses && !s.foldersToDelete.Empty(); ++pass) {
            s.foldersToDelete.Compact();
            const auto n = static_cast<std::int64_t>(s.foldersToDelete.Count()) - 1;
            for (std::int64_t j = n; j >= 0; --j) {
                path.assign(s.foldersToDelete.Line(static_cast<size_t>(j)));
                if (platform::RemoveDir(path, nullptr, RootOf(path))) {
                    Touch(platform::ParentFolder(path));
                    m_observer.ItemDone(job, WorkKind::Delete, path + platform::kPathSeparator);
                    s.foldersToDelete.Remove(static_cast<size_t>(j));
                }
                SetBarPosition(job, n - j);
            }
            if (s.stopFlag.load()) return Stopped(job);
        }
        s.foldersToDelete.Compact();
        if (!s.foldersToDelete.Empty()) {
            // Once more for the system's reason (a folder that goes now is no failure).
            std::vector<std::pair<std::string, std::string>> left;
            std::string reason;
            for (size_t i = 0; i < s.foldersToDelete.Count(); ++i) {
                path.assign(s.foldersToDelete.Line(i));
                if (!platform::RemoveDir(path, &reason, RootOf(path)))
                    left.emplace_back(path, reason);
            }
            if (!left.empty())
                Write(job, "The following directory could not be deleted - access denied.");
            for (const auto& [folder, why] : left)
                WriteFailure(job, FailureText({}, folder, why), folder, why);
        }
        EndStep(job, Step::RemoveFolders);
    }

    for (WorkKind work : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
        m_observer.ListContents(job, work, TextItems());
    SetBarPosition(job, 0);
    FinishFolders(true);
    s.foldersToDelete.Clear();
    s.foldersToCreate.Clear();
    s.filesToReplace.Clear();
    s.filesToCopy.Clear();
    Write(job, CompletedText(job));
    m_observer.JobEnded(job, JobEnd::Completed);
    return {JobEnd::Completed, m_failed};
}

RunResult SyncEngine::RunTransferSteps() {
    constexpr JobKind job = JobKind::Transfer;
    JobState& s = m_state;
    m_failed = false;
    ForgetBar(job);
    m_touched.clear();
    s.foldersToCreate.Compact();

    // Create folders; this step is protocolled also with nothing to create.
    BeginStep(job, Step::CreateFolders);
    if (!CreateFolders(job, false)) return Stopped(job);
    const platform::LocalDateTime start = platform::LocalNow();
    EndStep(job, Step::CreateFolders);

    // A transfer target is no mirror: the folders that files go into keep their times.
    double bytes = 0;
    const FileStep copy{
        Step::CopyFiles, WorkKind::Copy, &s.filesToCopy, "File could not be copied: ",
        false,           false,          false,          SpeedFormat::Rounded};
    const FileStep move{
        Step::MoveFiles, WorkKind::Move, &s.filesToMove, "File could not be moved: ",
        false,           true,           false,          SpeedFormat::Rounded};
    for (const FileStep* step : {&copy, &move}) {
        BeginStep(job, step->step);
        if (!RunFileStep(job, *step, start, bytes)) return Stopped(job);
        EndStep(job, step->step);
    }

    m_observer.ListContents(job, WorkKind::Move, TextItems());
    m_observer.ListContents(job, WorkKind::Copy, TextItems());
    SetBarPosition(job, 0);
    // Only the folders that the transfer created take their source folders' times.
    FinishFolders();
    s.ClearCollectionLists();
    Write(job, CompletedText(job));
    m_observer.JobEnded(job, JobEnd::Completed);
    return {JobEnd::Completed, m_failed};
}

}  // namespace corvane::engine
