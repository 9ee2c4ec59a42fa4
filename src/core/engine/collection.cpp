// The collection phase: backup, restore and transfer.
#include "engine/scanner.h"
#include "engine/source_record.h"
#include "engine/sync_engine.h"

#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/walk.h"
#include "protocol/protocol_line.h"

#include <algorithm>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace corvane::engine {
namespace {

std::string EntryLine(const tasks::Task& task, size_t i) {
    return std::to_string(i + 1) + "/" + std::to_string(task.entries.size()) + " " +
           tasks::ListLine(task.kind, task.entries[i]);
}

std::string TargetLine(std::string_view heading, std::int64_t folders, std::int64_t files) {
    return std::string(heading) + std::to_string(folders) + " directories, " +
           std::to_string(files) + " files";
}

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
// sub-folders already stand on SourceNewDirList, the folder itself would not.
void CreateMissingTargetRoot(JobState& state) {
    if (!platform::DirectoryExists(state.Dir_B)) {
        state.SourceNewDirList.Add(platform::DropTrailingSeparator(state.Dir_B));
        state.newFolderSources.push_back(platform::DropTrailingSeparator(state.Dir_A));
    }
}

// The coarser time granularity of the entry's two sides: the written side is probed, the read
// side (never written) is judged by its file system's type.
std::int64_t TimeGranularity(const JobState& state) {
    return std::max(
        platform::TimeGranularityMs(platform::DropTrailingSeparator(state.Dir_B), true),
        platform::TimeGranularityMs(platform::DropTrailingSeparator(state.Dir_A), false));
}

// A folder as the lists show it: its path and a separator.
std::string FolderItem(std::string_view path) {
    std::string item(path);
    item += platform::kPathSeparator;
    return item;
}

// The Copy box: the new folders (the execution creates them first), then the files.
std::vector<std::string> CopyItems(const JobState& state, const PairList& files) {
    std::vector<std::string> items;
    items.reserve(state.newFolderSources.size() + files.Count());
    for (const std::string& folder : state.newFolderSources) items.push_back(FolderItem(folder));
    for (size_t i = 0; i < files.Count(); ++i) items.push_back(files.From(i));
    return items;
}

// The Delete box: the files, then the folders that go once they are empty.
std::vector<std::string> DeleteItems(const JobState& state) {
    std::vector<std::string> items = state.TargetDeleteFileList.Lines();
    for (size_t i = 0; i < state.TargetDeleteDirList.Count(); ++i)
        items.push_back(FolderItem(state.TargetDeleteDirList.Line(i)));
    return items;
}

std::vector<std::string> FromPaths(const PairList& list) {
    std::vector<std::string> items;
    items.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i) items.push_back(list.From(i));
    return items;
}

std::vector<std::string> ToPaths(const PairList& list) {
    std::vector<std::string> items;
    items.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i) items.push_back(list.To(i));
    return items;
}

std::string MbText(std::int64_t megabytes) {
    return std::to_string(megabytes) + " MB)";
}

// Records the source tree on a second thread while the calling thread runs `targetWalk`: the
// two walks are independent reads, and system calls are what they cost.
template <typename TargetWalk>
SourceRecord WalkBothSides(const std::string& source, const TargetWalk& targetWalk) {
    SourceRecord record;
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
    for (PathList* list : {&s.TargetDeleteFileList, &s.TargetDeleteDirList}) {
        for (size_t slot = 0; slot < list->SlotCount(); ++slot) {
            if (list->Holds(slot) && brought(resolve(list->Line(slot)))) list->Remove(slot);
        }
    }
}

}  // namespace

bool SyncEngine::EntryExecutable(const tasks::Task& task, size_t i, Page page) {
    const JobState& s = m_state;
    const bool readable = ReadFolderReachable(s.Dir_A);
    const bool writable = FolderReachable(s.Dir_B);
    const std::string overlap =
        readable && writable ? OverlapWarning(task.entries[i]) : std::string();
    if (readable && writable && overlap.empty()) return true;
    Write(page, EntryLine(task, i));
    Write(page, overlap.empty() ? kNoAccess : overlap);
    ++m_report.entriesNotExecuted;
    return false;
}

// The folders of the entry in hand that the walks could not read: nothing below them is
// copied or deleted, and each is a failure of its own, with the system's reason.
void SyncEngine::ReportUnreadableFolders(Page page, const SourceRecord& record) {
    auto report = [&](const std::pair<std::string, std::string>& folder) {
        std::string text = "Directory could not be read: " + protocol::ShownPath(folder.first);
        if (!folder.second.empty()) text += " - " + folder.second;
        WriteFailure(page, text);
    };
    for (const auto& folder : record.unreadable()) report(folder);
    for (const auto& folder : m_state.unreadableTargetFolders) report(folder);
    m_state.unreadableTargetFolders.clear();
}

JobEnd SyncEngine::CollectBackup(const tasks::Task& task) {
    return CollectBackupOrRestore(task, Page::Backup);
}

JobEnd SyncEngine::CollectRestore(const tasks::Task& task) {
    return CollectBackupOrRestore(task, Page::Restore);
}

JobEnd SyncEngine::CollectBackupOrRestore(const tasks::Task& task, Page page) {
    const bool restore = page == Page::Restore;
    JobState& s = m_state;
    const size_t n = task.entries.size();
    m_report = {};
    if (n == 0) {
        m_observer.JobEnded(page, JobEnd::NotStarted);
        return JobEnd::NotStarted;
    }
    m_observer.FailureCleared(page);
    s.filenewer = false;
    s.fullstop.store(false);
    ForgetBar(page);

    m_observer.ProtocolCleared(page);
    for (Box box : {Box::Copy, Box::Replace, Box::Delete}) m_observer.ListFilled(page, box, {});
    ClearPanels();
    m_observer.Caption(page, Box::Delete, "Delete");
    m_observer.Caption(page, Box::Copy, "Copy");
    m_observer.Caption(page, Box::Replace, "Replace");

    s.ClearCollectionLists();
    s.ZeroCounters();
    SetBar(page, 0, static_cast<std::int64_t>(n));

    std::int64_t lastFolders = 0;
    std::int64_t lastFiles = 0;
    std::vector<WalkedEntry> walked;
    for (size_t i = 0; i < n; ++i) {
        const tasks::Entry& entry = task.entries[i];
        s.Dir_A = restore ? entry.target : entry.source;
        s.Dir_B = restore ? entry.source : entry.target;
        if (!EntryExecutable(task, i, page)) continue;
        if (s.fullstop.load()) {
            EndJob();
            m_observer.JobEnded(page, JobEnd::Stopped);
            return JobEnd::Stopped;
        }
        Write(page, EntryLine(task, i));
        // Lines from here on are this entry's own (slots only grow during a collection).
        const size_t ownFolderLines = s.TargetDeleteDirList.SlotCount();
        const size_t ownFileLines = s.TargetDeleteFileList.SlotCount();
        const SourceRecord record = WalkBothSides(s.Dir_A, [&] { ScanTarget(s, s.Dir_B); });
        Write(page, TargetLine(restore ? "Restore target: " : "Backup target: ",
                               s.TargetDirectories - lastFolders, s.TargetFiles - lastFiles));
        const std::int64_t entryTargetFiles = s.TargetFiles - lastFiles;
        lastFolders = s.TargetDirectories;
        lastFiles = s.TargetFiles;
        const std::int64_t sourceItems = s.SourceFiles + s.SourceDirectories;
        CreateMissingTargetRoot(s);
        s.writtenRoots.push_back(s.Dir_B);
        s.timeGranularityMs = TimeGranularity(s);
        CompareSource(s, record, s.Dir_A, s.Dir_B);
        ReportUnreadableFolders(page, record);
        if (entry.option == 0 && entryTargetFiles > 0 && record.opened() && record.complete() &&
            s.SourceFiles + s.SourceDirectories == sourceItems)
            ++s.emptyReadFolders;
        // "Keep deleted files": the lines that this entry's own target walk left are dropped,
        // so nothing is deleted for it. (Cutting the list back to its old length instead would
        // drop the wrong lines when an earlier entry has the same target: a file found again
        // removes the earlier entry's line, and a line of this entry would then survive.)
        // Every option other than 0 keeps, as the task list shows "Keep deleted files" for it.
        if (entry.option != 0) {
            while (s.TargetDeleteDirList.SlotCount() > ownFolderLines)
                s.TargetDeleteDirList.RemoveLast();
            while (s.TargetDeleteFileList.SlotCount() > ownFileLines)
                s.TargetDeleteFileList.RemoveLast();
        }
        if (s.fullstop.load()) {
            EndJob();
            m_observer.JobEnded(page, JobEnd::Stopped);
            return JobEnd::Stopped;
        }
        SetBarPosition(page, static_cast<std::int64_t>(i + 1));
        walked.push_back({platform::DropTrailingSeparator(s.Dir_A),
                          platform::DropTrailingSeparator(s.Dir_B),
                          platform::ResolvedPath(s.Dir_B)});
    }
    KeepWhatAnEntryBrings(s, walked);
    for (const std::string& link : s.targetLinksInTheWay) s.TargetDeleteFileList.Add(link);
    s.targetLinksInTheWay.clear();

    s.SourceSize = Megabytes(s.HelpSourceSize);
    m_observer.StatusPanel(
        1, std::to_string(s.SourceFiles) + " source files (" + MbText(s.SourceSize));
    s.TargetSize = Megabytes(s.HelpTargetSize);
    m_observer.StatusPanel(
        2, std::to_string(s.TargetFiles) + " target files (" + MbText(s.TargetSize));
    s.CopySourceSize = Megabytes(s.HelpCopySourceSize + s.HelpReplaceTargetSize);
    m_observer.StatusPanel(
        3, std::string(restore ? "Restore " : "Backup ") +
               std::to_string(s.SourceNewFileList.Count() + s.TargetReplaceFileList.Count()) +
               " files (" + MbText(s.CopySourceSize));
    SetBar(page, 0, s.CopySourceSize);
    s.TargetDeleteFileList.Compact();
    s.TargetDeleteDirList.Compact();
    if (!s.TargetDeleteFileList.Empty()) {
        platform::FileStamp stamp;
        for (size_t i = 0; i < s.TargetDeleteFileList.Count(); ++i)
            if (platform::LookupFile(std::string(s.TargetDeleteFileList.Line(i)), stamp))
                s.HelpDeleteTargetSize += static_cast<double>(stamp.size);
        s.filenewer = true;
    }
    s.DeleteTargetSize = Megabytes(s.HelpDeleteTargetSize);
    m_observer.Caption(
        page, Box::Delete,
        (restore ? "Files to be deleted (" : "Delete (") + MbText(s.DeleteTargetSize));
    m_observer.Caption(page, Box::Copy, "Copy (" + MbText(Megabytes(s.HelpCopySourceSize)));
    m_observer.Caption(page, Box::Replace,
                       "Replace (" + MbText(Megabytes(s.HelpReplaceTargetSize)));

    // A new or an extra folder is work like a file, also when it is empty.
    if (s.SourceNewFileList.Empty() && s.TargetReplaceFileList.Empty() &&
        s.TargetDeleteFileList.Empty() && s.SourceNewDirList.Empty() &&
        s.TargetDeleteDirList.Empty()) {
        // Nothing to copy or delete, but a folder may still differ in its time or permissions.
        if (!s.lookOnly) FinishFolders(true);
        StopBackupClick();
        m_observer.JobEnded(page, JobEnd::NothingToDo);
        return JobEnd::NothingToDo;
    }
    m_observer.ListFilled(page, Box::Copy, CopyItems(s, s.SourceNewFileList));
    m_observer.ListFilled(page, Box::Replace, ToPaths(s.TargetReplaceFileList));
    m_observer.ListFilled(page, Box::Delete, DeleteItems(s));
    m_observer.JobEnded(page, JobEnd::WorkFound);
    return JobEnd::WorkFound;
}

JobEnd SyncEngine::CollectTransfer(const tasks::Task& task) {
    constexpr Page page = Page::Transfer;
    JobState& s = m_state;
    m_report = {};
    s.fullstop.store(false);
    ForgetBar(page);
    m_observer.ProtocolCleared(page);
    m_observer.ListFilled(page, Box::Move, {});
    m_observer.ListFilled(page, Box::Copy, {});
    ClearPanels();
    s.ClearCollectionLists();
    s.ZeroCounters();

    const size_t n = task.entries.size();
    SetBar(page, 0, static_cast<std::int64_t>(n));
    std::int64_t lastFolders = 0;
    std::int64_t lastFiles = 0;
    for (size_t i = 0; i < n; ++i) {
        const tasks::Entry& entry = task.entries[i];
        s.Dir_A = entry.source;
        s.Dir_B = entry.target;
        if (!EntryExecutable(task, i, page)) continue;
        const SourceRecord record = WalkBothSides(s.Dir_A, [&] { ScanTarget(s, s.Dir_B); });
        if (s.fullstop.load()) {
            EndJob();
            m_observer.JobEnded(page, JobEnd::Stopped);
            return JobEnd::Stopped;
        }
        Write(page, EntryLine(task, i));
        Write(page, TargetLine("Transfer target: ", s.TargetDirectories - lastFolders,
                               s.TargetFiles - lastFiles));
        lastFolders = s.TargetDirectories;
        lastFiles = s.TargetFiles;
        CreateMissingTargetRoot(s);
        s.writtenRoots.push_back(s.Dir_B);
        s.timeGranularityMs = TimeGranularity(s);
        ScanTransferSource(s, record, s.Dir_A, s.Dir_B, entry.option);
        ReportUnreadableFolders(page, record);
        if (s.fullstop.load()) {
            EndJob();
            m_observer.JobEnded(page, JobEnd::Stopped);
            return JobEnd::Stopped;
        }
        SetBarPosition(page, static_cast<std::int64_t>(i + 1));
    }

    s.SourceSize = Megabytes(s.HelpSourceSize);
    m_observer.StatusPanel(
        1, std::to_string(s.SourceFiles) + " source files (" + MbText(s.SourceSize));
    s.TargetSize = Megabytes(s.HelpTargetSize);
    m_observer.StatusPanel(
        2, std::to_string(s.TargetFiles) + " target files (" + MbText(s.TargetSize));
    s.CopySourceSize = Megabytes(s.HelpCopySourceSize);
    m_observer.StatusPanel(
        3, "Transfer " +
               std::to_string(s.SourceNewFileList.Count() + s.SourceNewMoveFileList.Count()) +
               " files (" + MbText(s.CopySourceSize));
    SetBar(page, 0, s.CopySourceSize);
    s.TargetDeleteFileList.Clear();
    s.TargetDeleteDirList.Clear();

    if (s.SourceNewFileList.Empty() && s.SourceNewMoveFileList.Empty() &&
        s.SourceNewDirList.Empty()) {
        StopBackupClick();
        m_observer.JobEnded(page, JobEnd::NothingToDo);
        return JobEnd::NothingToDo;
    }
    m_observer.ListFilled(page, Box::Copy, CopyItems(s, s.SourceNewFileList));
    m_observer.ListFilled(page, Box::Move, FromPaths(s.SourceNewMoveFileList));
    m_observer.JobEnded(page, JobEnd::WorkFound);
    return JobEnd::WorkFound;
}

}  // namespace corvane::engine
