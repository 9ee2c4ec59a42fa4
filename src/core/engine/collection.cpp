// The collection phase: backup, restore and transfer.
#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "engine/job_texts.h"
#include "engine/scanner.h"
#include "engine/sync_engine.h"
#include "engine/tree_record.h"
#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/walk.h"
#include "protocol/protocol_line.h"

namespace corvane::engine {
namespace {

std::string EntryLine(const tasks::Task& task, size_t i) {
    return std::to_string(i + 1) + "/" + std::to_string(task.entries.size()) + " " +
           tasks::ListLine(task.kind, task.entries[i]);
}

// What the target walks of the entries before met, for the line of the entry in hand.
struct TargetCounts {
    std::int64_t folders = 0;
    std::int64_t files = 0;

    // "Backup target: 2 directories, 5 files": what the entry's own target walk met. The
    // counts move on to include it.
    std::string TargetLine(std::string_view heading, const JobState& state) {
        std::string line = std::string(heading) + std::to_string(state.targetFolders - folders) +
                           " directories, " + std::to_string(state.targetFiles - files) + " files";
        folders = state.targetFolders;
        files = state.targetFiles;
        return line;
    }
};

constexpr std::string_view kNoAccess =
    "Warning: No access to file system! This task is not executed!";

// Why an entry whose folders overlap is not executed; empty when they lie apart. A mirror
// into its own source would copy itself into itself at every run, and a source inside its
// target would be deleted as an extra of the target.
std::string OverlapWarning(const tasks::Entry& entry) {
    switch (platform::RelateFolders(entry.source, entry.target)) {
        case platform::FolderRelation::Same:
            return "Warning: Source and target are the same folder! This task is not executed!";
        case platform::FolderRelation::FirstInsideSecond:
            return "Warning: The source folder lies inside the target folder! This task is not "
                   "executed!";
        case platform::FolderRelation::SecondInsideFirst:
            return "Warning: The target folder lies inside the source folder! This task is not "
                   "executed!";
        case platform::FolderRelation::Apart:
            break;
    }
    return {};
}

// A target folder that does not exist yet is created before anything is copied into it; its
// sub-folders already stand on foldersToCreate, the folder itself would not.
void CreateMissingTargetRoot(JobState& state) {
    if (!platform::DirectoryExists(state.writtenFolder)) {
        state.foldersToCreate.Add(platform::DropTrailingSeparator(state.writtenFolder));
        state.newFolderSources.push_back(platform::DropTrailingSeparator(state.readFolder));
    }
}

// The coarser time granularity of the entry's two sides: the written side is probed, the read
// side (never written) is judged by its file system's type.
std::int64_t TimeGranularity(const JobState& state) {
    return std::max(
        platform::TimeGranularityMs(platform::DropTrailingSeparator(state.writtenFolder), true),
        platform::TimeGranularityMs(platform::DropTrailingSeparator(state.readFolder), false));
}

// The entry's written folder is walked and compared: a missing one is created first, the
// execution writes below it, and its times are compared at the coarser granularity.
void PrepareWrittenFolder(JobState& state) {
    CreateMissingTargetRoot(state);
    state.writtenRoots.push_back(state.writtenFolder);
    state.timeGranularityMs = TimeGranularity(state);
}

// A folder as the lists show it: its path and a separator.
std::string FolderItem(std::string_view path) {
    std::string item(path);
    item += platform::kPathSeparator;
    return item;
}

// The Copy list: the new folders (the execution creates them first), then the files.
class CopyItems final : public ListItems {
public:
    CopyItems(const JobState& state, const PairList& files) : m_state(state), m_files(files) {}
    size_t Count() const override { return m_state.newFolderSources.size() + m_files.Count(); }
    std::string Item(size_t i) const override {
        const size_t folders = m_state.newFolderSources.size();
        return i < folders ? FolderItem(m_state.newFolderSources[i]) : m_files.From(i - folders);
    }

private:
    const JobState& m_state;
    const PairList& m_files;
};

// The Delete list: the files, then the folders that go once they are empty (both lists
// compact).
class DeleteItems final : public ListItems {
public:
    explicit DeleteItems(const JobState& state) : m_state(state) {}
    size_t Count() const override {
        return m_state.filesToDelete.Count() + m_state.foldersToDelete.Count();
    }
    std::string Item(size_t i) const override {
        const size_t files = m_state.filesToDelete.Count();
        return i < files ? std::string(m_state.filesToDelete.Line(i))
                         : FolderItem(m_state.foldersToDelete.Line(i - files));
    }

private:
    const JobState& m_state;
};

// The from or the to paths of a list of pairs.
class PairPaths final : public ListItems {
public:
    PairPaths(const PairList& list, bool to) : m_list(list), m_to(to) {}
    size_t Count() const override { return m_list.Count(); }
    std::string Item(size_t i) const override { return m_to ? m_list.To(i) : m_list.From(i); }

private:
    const PairList& m_list;
    bool m_to;
};

// Records the source tree on a second thread while the calling thread runs `targetWalk`: the
// two walks are independent reads, and system calls are what they cost.
template <typename TargetWalk>
TreeRecord WalkBothSides(const std::string& source, const TargetWalk& targetWalk) {
    TreeRecord record;
    std::exception_ptr failure;
    {
        std::jthread walker([&] {
            try {
                record.Walk(platform::DropTrailingSeparator(source));
            } catch (...) {
                failure = std::current_exception();
            }
        });
        targetWalk();
    }
    // A record cut short would look like deleted source files: never compare with one.
    if (failure) std::rethrow_exception(failure);
    return record;
}

// The two folders of an entry that was walked: the one read and the one written, as spelled and
// with the written one resolved.
struct WalkedEntry {
    std::string read;
    std::string written;
    std::string writtenResolved;
};

// Where several entries write into one folder, or one written folder lies inside another, each
// entry's walk finds the others' files as extras of its own target. A target file or folder is
// therefore deleted only when no entry brings it: none has it in its read folder, and it is no
// entry's written folder nor one above such a folder. Entries whose written folders lie apart
// are left to their own comparison.
void KeepWhatAnEntryBrings(JobState& s, const std::vector<WalkedEntry>& walked) {
    bool shared = false;
    for (size_t i = 0; i < walked.size() && !shared; ++i)
        for (size_t j = i + 1; j < walked.size() && !shared; ++j)
            shared = platform::PathWithin(walked[i].writtenResolved, walked[j].writtenResolved) ||
                     platform::PathWithin(walked[j].writtenResolved, walked[i].writtenResolved);
    if (!shared) return;

    // A line as the file system reaches it: its own entry's written folder resolved (the line
    // begins with the longest written folder that holds it, as spelled).
    auto resolve = [&walked](std::string_view line) -> std::string {
        const WalkedEntry* owner = nullptr;
        for (const WalkedEntry& e : walked)
            if (platform::PathWithin(line, e.written) &&
                (!owner || e.written.size() > owner->written.size()))
                owner = &e;
        if (!owner) return std::string(line);
        return owner->writtenResolved + std::string(line.substr(owner->written.size()));
    };
    auto brought = [&walked](const std::string& path) {
        for (const WalkedEntry& e : walked) {
            if (platform::PathWithin(e.writtenResolved, path)) return true;
            if (!platform::PathWithin(path, e.writtenResolved)) continue;
            const std::string source = e.read + path.substr(e.writtenResolved.size());
            if (platform::FileExists(source) || platform::DirectoryExists(source)) return true;
        }
        return false;
    };
    auto keep = [&](auto& list) {
        for (size_t slot = 0; slot < list.SlotCount(); ++slot) {
            if (list.Holds(slot) && brought(resolve(list.Line(slot)))) list.Remove(slot);
        }
    };
    keep(s.filesToDelete);
    keep(s.foldersToDelete);
}

}  // namespace

CollectionTotals SyncEngine::ReportTotals(JobKind job) {
    JobState& s = m_state;
    CollectionTotals totals;
    s.sourceMegabytes = Megabytes(s.sourceBytes);
    s.targetMegabytes = Megabytes(s.targetBytes);
    totals.sourceFiles = s.sourceFiles;
    totals.sourceMegabytes = s.sourceMegabytes;
    totals.targetFiles = s.targetFiles;
    totals.targetMegabytes = s.targetMegabytes;
    if (job == JobKind::Transfer) {
        s.megabytesToCarry = Megabytes(s.copyBytes);
        totals.filesToCarry =
            static_cast<std::int64_t>(s.filesToCopy.Count() + s.filesToMove.Count());
    } else {
        s.megabytesToCarry = Megabytes(s.copyBytes + s.replaceBytes);
        totals.filesToCarry =
            static_cast<std::int64_t>(s.filesToCopy.Count() + s.filesToReplace.Count());
        s.deleteMegabytes = Megabytes(s.deleteBytes);
        totals.copyMegabytes = Megabytes(s.copyBytes);
        totals.replaceMegabytes = Megabytes(s.replaceBytes);
        totals.deleteMegabytes = s.deleteMegabytes;
    }
    totals.megabytesToCarry = s.megabytesToCarry;
    SetBar(job, 0, s.megabytesToCarry);
    m_observer.TotalsFound(job, totals);
    return totals;
}

bool SyncEngine::EntryCanRun(const tasks::Task& task, size_t i, JobKind job) {
    const JobState& s = m_state;
    const bool readable = ReadFolderReachable(s.readFolder);
    const bool writable = FolderReachable(s.writtenFolder);
    const std::string overlap =
        readable && writable ? OverlapWarning(task.entries[i]) : std::string();
    if (readable && writable && overlap.empty()) return true;
    Write(job, EntryLine(task, i));
    Write(job, overlap.empty() ? kNoAccess : overlap);
    ++m_report.entriesNotExecuted;
    return false;
}

// The folders of the entry in hand that the walks could not read: nothing below them is
// copied or deleted, and each is a failure of its own, with the system's reason.
void SyncEngine::ReportUnreadableFolders(JobKind job, const TreeRecord& record) {
    auto report = [&](const std::pair<std::string, std::string>& folder) {
        WriteFailure(job, FailureText("Directory could not be read: ", folder.first, folder.second),
                     folder.first, folder.second);
    };
    for (const auto& folder : record.unreadable()) report(folder);
    for (const auto& folder : m_state.unreadableTargetFolders) report(folder);
    m_state.unreadableTargetFolders.clear();
}

JobEnd SyncEngine::Collect(JobKind job, const tasks::Task& task) {
    ForgetStopRequests();
    return job == JobKind::Transfer ? CollectTransferEntries(task)
                                    : CollectBackupOrRestore(task, job);
}

JobEnd SyncEngine::CollectBackupOrRestore(const tasks::Task& task, JobKind job) {
    const bool restore = job == JobKind::Restore;
    JobState& s = m_state;
    const size_t n = task.entries.size();
    m_report = {};
    if (n == 0) {
        m_observer.JobEnded(job, JobEnd::NotStarted);
        return JobEnd::NotStarted;
    }
    s.overwritesOrDeletes = false;
    s.stopFlag.store(false);
    ForgetBar(job);
    m_observer.CollectionBegun(job);

    s.ClearCollectionLists();
    s.ZeroCounters();
    SetBar(job, 0, static_cast<std::int64_t>(n));

    TargetCounts met;
    std::vector<WalkedEntry> walked;
    for (size_t i = 0; i < n; ++i) {
        const tasks::Entry& entry = task.entries[i];
        s.readFolder = restore ? entry.target : entry.source;
        s.writtenFolder = restore ? entry.source : entry.target;
        if (!EntryCanRun(task, i, job)) continue;
        if (s.stopFlag.load()) return CollectionStopped(job);
        Write(job, EntryLine(task, i));
        // Lines from here on are this entry's own (slots only grow during a collection).
        const size_t ownFolderLines = s.foldersToDelete.SlotCount();
        const size_t ownFileLines = s.filesToDelete.SlotCount();
        TreeRecord targetRecord;
        const TreeRecord record =
            WalkBothSides(s.readFolder, [&] { targetRecord = RecordTarget(s, s.writtenFolder); });
        const std::int64_t entryTargetFiles = s.targetFiles - met.files;
        Write(job, met.TargetLine(restore ? "Restore target: " : "Backup target: ", s));
        const std::int64_t sourceItems = s.sourceFiles + s.sourceFolders;
        PrepareWrittenFolder(s);
        CompareSource(s, record, &targetRecord, s.readFolder, s.writtenFolder);
        ReportUnreadableFolders(job, record);
        if (entry.option == 0 && entryTargetFiles > 0 && record.opened() && record.complete() &&
            s.sourceFiles + s.sourceFolders == sourceItems)
            ++s.emptyReadFolders;
        // "Keep deleted files": the lines that this entry's own target walk left are dropped,
        // so nothing is deleted for it. (Cutting the list back to its old length instead would
        // drop the wrong lines when an earlier entry has the same target: a file found again
        // removes the earlier entry's line, and a line of this entry would then survive.)
        // Every option other than 0 keeps, as the task list shows "Keep deleted files" for it.
        if (entry.option != 0) {
            while (s.foldersToDelete.SlotCount() > ownFolderLines) s.foldersToDelete.RemoveLast();
            while (s.filesToDelete.SlotCount() > ownFileLines) s.filesToDelete.RemoveLast();
        }
        if (s.stopFlag.load()) return CollectionStopped(job);
        SetBarPosition(job, static_cast<std::int64_t>(i + 1));
        walked.push_back({platform::DropTrailingSeparator(s.readFolder),
                          platform::DropTrailingSeparator(s.writtenFolder),
                          platform::ResolvedPath(s.writtenFolder)});
    }
    KeepWhatAnEntryBrings(s, walked);
    for (const std::string& link : s.targetLinksInTheWay) s.filesToDelete.Add(link);
    s.targetLinksInTheWay.clear();

    s.filesToDelete.Compact();
    s.foldersToDelete.Compact();
    if (!s.filesToDelete.Empty()) {
        platform::FileStamp stamp;
        for (size_t i = 0; i < s.filesToDelete.Count(); ++i)
            if (platform::LookupFile(std::string(s.filesToDelete.Line(i)), stamp))
                s.deleteBytes += static_cast<double>(stamp.size);
        s.overwritesOrDeletes = true;
    }
    ReportTotals(job);

    // A new or an extra folder is work like a file, also when it is empty.
    if (s.filesToCopy.Empty() && s.filesToReplace.Empty() && s.filesToDelete.Empty() &&
        s.foldersToCreate.Empty() && s.foldersToDelete.Empty()) {
        // Nothing to copy or delete, but a folder may still differ in its time or permissions.
        if (!s.lookOnly) FinishFolders(true);
        CancelJob();
        m_observer.JobEnded(job, JobEnd::NothingToDo);
        return JobEnd::NothingToDo;
    }
    m_observer.ListContents(job, WorkKind::Copy, CopyItems(s, s.filesToCopy));
    m_observer.ListContents(job, WorkKind::Replace, PairPaths(s.filesToReplace, true));
    m_observer.ListContents(job, WorkKind::Delete, DeleteItems(s));
    m_observer.JobEnded(job, JobEnd::WorkFound);
    return JobEnd::WorkFound;
}

JobEnd SyncEngine::CollectTransferEntries(const tasks::Task& task) {
    constexpr JobKind job = JobKind::Transfer;
    JobState& s = m_state;
    m_report = {};
    s.stopFlag.store(false);
    ForgetBar(job);
    m_observer.CollectionBegun(job);
    s.ClearCollectionLists();
    s.ZeroCounters();

    const size_t n = task.entries.size();
    SetBar(job, 0, static_cast<std::int64_t>(n));
    TargetCounts met;
    for (size_t i = 0; i < n; ++i) {
        const tasks::Entry& entry = task.entries[i];
        s.readFolder = entry.source;
        s.writtenFolder = entry.target;
        if (!EntryCanRun(task, i, job)) continue;
        TreeRecord targetRecord;
        const TreeRecord record =
            WalkBothSides(s.readFolder, [&] { targetRecord = RecordTarget(s, s.writtenFolder); });
        if (s.stopFlag.load()) return CollectionStopped(job);
        Write(job, EntryLine(task, i));
        Write(job, met.TargetLine("Transfer target: ", s));
        PrepareWrittenFolder(s);
        ScanTransferSource(s, record, &targetRecord, s.readFolder, s.writtenFolder, entry.option);
        ReportUnreadableFolders(job, record);
        if (s.stopFlag.load()) return CollectionStopped(job);
        SetBarPosition(job, static_cast<std::int64_t>(i + 1));
    }

    ReportTotals(job);
    s.filesToDelete.Clear();
    s.foldersToDelete.Clear();

    if (s.filesToCopy.Empty() && s.filesToMove.Empty() && s.foldersToCreate.Empty()) {
        CancelJob();
        m_observer.JobEnded(job, JobEnd::NothingToDo);
        return JobEnd::NothingToDo;
    }
    m_observer.ListContents(job, WorkKind::Copy, CopyItems(s, s.filesToCopy));
    m_observer.ListContents(job, WorkKind::Move, PairPaths(s.filesToMove, false));
    m_observer.JobEnded(job, JobEnd::WorkFound);
    return JobEnd::WorkFound;
}

}  // namespace corvane::engine
