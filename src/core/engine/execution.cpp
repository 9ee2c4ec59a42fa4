// The execution phase: backup, restore and transfer.
#include "engine/sync_engine.h"

#include "platform/clock.h"
#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/walk.h"
#include "protocol/protocol_line.h"

#include <string>
#include <vector>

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

// A failure line: what failed, the path as lines show it, and the system's reason.
std::string FailureText(std::string_view what, std::string_view path, std::string_view reason) {
    std::string text(what);
    text += protocol::ShownPath(path);
    if (!reason.empty()) {
        text += " - ";
        text += reason;
    }
    return text;
}

}  // namespace

// Creates the folders of SourceNewDirList, parents first; a folder whose creation waits for
// another (several entries, a parent made later in the list) gets further passes. What is
// still missing then gets a failure line with the system's reason.
bool SyncEngine::CreateFolders(Page page, bool touchParents) {
    JobState& s = m_state;
    const size_t n = s.SourceNewDirList.Count();
    std::vector<std::string> reasons(n);
    std::vector<bool> created(n, false);
    std::string path;
    for (int pass = 0; pass < kCreationPasses; ++pass) {
        bool allCreated = true;
        for (size_t i = 0; i < n; ++i) {
            if (created[i]) continue;
            if (touchParents) SetBarPosition(page, static_cast<std::int64_t>(i));
            path.assign(s.SourceNewDirList.Line(i));
            if (platform::ForceDirectories(path, &reasons[i], RootOf(path))) {
                created[i] = true;
                if (i < s.newFolderSources.size())
                    m_observer.ItemDone(page, Box::Copy,
                                        s.newFolderSources[i] + platform::kPathSeparator);
                Touch(path);
                if (touchParents) Touch(platform::ParentFolder(path));
            } else {
                allCreated = false;
            }
            if (s.fullstop.load()) return false;
        }
        if (allCreated) return true;
    }
    for (size_t i = 0; i < n; ++i)
        if (!created[i])
            WriteFailure(page, FailureText("Directory could not be created: ",
                                           s.SourceNewDirList.Line(i), reasons[i]));
    return true;
}

RunResult SyncEngine::RunBackup() {
    return RunBackupOrRestore(Page::Backup);
}

RunResult SyncEngine::RunRestore() {
    return RunBackupOrRestore(Page::Restore);
}

RunResult SyncEngine::RunBackupOrRestore(Page page) {
    const bool backup = page == Page::Backup;
    JobState& s = m_state;
    m_failed = false;
    ForgetBar(page);
    m_touched.clear();
    s.TargetDeleteFileList.Compact();
    s.TargetDeleteDirList.Compact();
    s.SourceNewDirList.Compact();
    std::string path;

    // Delete files.
    if (!s.TargetDeleteFileList.Empty()) {
        s.HTDFList.Clear();
        std::vector<std::string> reasons;
        std::string reason;
        Write(page, "Delete file(s)...");
        const auto n = static_cast<std::int64_t>(s.TargetDeleteFileList.Count());
        SetBar(page, 0, n - 1);
        for (std::int64_t i = 0; i < n; ++i) {
            SetBarPosition(page, i);
            path.assign(s.TargetDeleteFileList.Line(static_cast<size_t>(i)));
            const std::string_view root = RootOf(path);
            platform::ClearFileAttributes(path, root);
            if (platform::FileDelete(path, &reason, root) || Gone(path)) {
                Touch(platform::ParentFolder(path));
                m_observer.ItemDone(page, Box::Delete, path);
            } else {
                s.HTDFList.Add(path);
                reasons.push_back(reason);
            }
            if (s.fullstop.load()) return Stopped(page);
        }
        if (!s.HTDFList.Empty()) {
            Write(page, "The following file(s) could not be deleted - access denied.");
            for (size_t i = 0; i < s.HTDFList.Count(); ++i)
                WriteFailure(page, FailureText({}, s.HTDFList.Line(i), reasons[i]));
            m_observer.ListFilled(page, Box::Delete, s.HTDFList.Lines());
        }
        s.HTDFList.Clear();
        s.TargetDeleteFileList.Clear();
        Write(page, "...Done");
    }

    // Create folders.
    if (!s.SourceNewDirList.Empty()) {
        Write(page, "Creating new directories...");
        SetBar(page, 0, static_cast<std::int64_t>(s.SourceNewDirList.Count()) - 1);
        if (!CreateFolders(page, true)) return Stopped(page);
        Write(page, "...Done");
    }

    const platform::LocalDateTime start = platform::LocalNow();

    // Copy files, then replace files.
    if (!s.SourceNewFileList.Empty() || !s.TargetReplaceFileList.Empty()) {
        Write(page, "Copy file(s)...");
        SetBar(page, 0, s.CopySourceSize);
        double bytes = 0;
        std::string from;
        std::string to;
        std::string reason;
        const size_t copies = s.SourceNewFileList.Count();
        for (size_t i = 0; i < copies; ++i) {
            from.assign(s.SourceNewFileList.From(i));
            to.assign(s.SourceNewFileList.To(i));
            bytes += static_cast<double>(s.SourceNewFileList.Size(i));
            const std::int64_t done = Megabytes(bytes);
            if (platform::FileCopy(from, to, &reason, RootOf(to))) {
                Touch(platform::ParentFolder(to));
                m_observer.ItemDone(page, Box::Copy, from);
            } else {
                WriteFailure(page, FailureText("File could not be copied: ", from, reason));
            }
            SetBarPosition(page, done);
            if (s.fullstop.load()) return Stopped(page);
            if (i % 20 == 0) UpdateSpeed(start, done, SpeedFormat::A);
        }
        Write(page, "...Done");
        if (backup) m_observer.ProtocolScrolled(page);

        Write(page, "Replace file(s)...");
        const size_t replacements = s.TargetReplaceFileList.Count();
        for (size_t i = 0; i < replacements; ++i) {
            from.assign(s.TargetReplaceFileList.From(i));
            to.assign(s.TargetReplaceFileList.To(i));
            bytes += static_cast<double>(s.TargetReplaceFileList.Size(i));
            const std::int64_t done = Megabytes(bytes);
            if (platform::FileCopy(from, to, &reason, RootOf(to))) {
                Touch(platform::ParentFolder(to));
                m_observer.ItemDone(page, Box::Replace, to);
            } else {
                WriteFailure(page, FailureText("File could not be replaced: ", to, reason));
            }
            SetBarPosition(page, done);
            if (s.fullstop.load()) return Stopped(page);
            if (i % 20 == 0) UpdateSpeed(start, done, SpeedFormat::B);
        }
        Write(page, "...Done");
        if (backup) m_observer.ProtocolScrolled(page);
    }

    // Remove folders: backwards through the list, so that the deepest go first; a parent that
    // still held a folder goes in a later pass.
    if (!s.TargetDeleteDirList.Empty()) {
        Write(page, "Delete directories...");
        SetBar(page, 0, static_cast<std::int64_t>(s.TargetDeleteDirList.Count()) - 1);
        for (int pass = 0; pass < kRemovalPasses && !s.TargetDeleteDirList.Empty(); ++pass) {
            s.TargetDeleteDirList.Compact();
            const auto n = static_cast<std::int64_t>(s.TargetDeleteDirList.Count()) - 1;
            for (std::int64_t j = n; j >= 0; --j) {
                path.assign(s.TargetDeleteDirList.Line(static_cast<size_t>(j)));
                if (platform::RemoveDir(path, nullptr, RootOf(path))) {
                    Touch(platform::ParentFolder(path));
                    m_observer.ItemDone(page, Box::Delete, path + platform::kPathSeparator);
                    s.TargetDeleteDirList.Remove(static_cast<size_t>(j));
                }
                SetBarPosition(page, n - j);
            }
            if (s.fullstop.load()) return Stopped(page);
        }
        s.TargetDeleteDirList.Compact();
        if (!s.TargetDeleteDirList.Empty()) {
            // Once more for the system's reason (a folder that goes now is no failure).
            std::vector<std::pair<std::string, std::string>> left;
            std::string reason;
            for (size_t i = 0; i < s.TargetDeleteDirList.Count(); ++i) {
                path.assign(s.TargetDeleteDirList.Line(i));
                if (!platform::RemoveDir(path, &reason, RootOf(path)))
                    left.emplace_back(path, reason);
            }
            if (!left.empty())
                Write(page, "The following directory could not be deleted - access denied.");
            for (const auto& [folder, why] : left) WriteFailure(page, FailureText({}, folder, why));
        }
        Write(page, "...Done");
    }

    // End.
    for (Box box : {Box::Copy, Box::Replace, Box::Delete}) m_observer.ListFilled(page, box, {});
    SetBarPosition(page, 0);
    ClearPanels();
    if (backup) {
        m_observer.Caption(page, Box::Delete, "Delete");
        m_observer.Caption(page, Box::Copy, "Copy");
        m_observer.Caption(page, Box::Replace, "Replace");
    }
    FinishFolders(true);
    s.TargetDeleteDirList.Clear();
    s.SourceNewDirList.Clear();
    s.TargetReplaceFileList.Clear();
    s.SourceNewFileList.Clear();
    Write(page, backup ? "Backup completed" : "Restore data completed");
    m_observer.ProtocolScrolled(page);
    m_observer.JobEnded(page, JobEnd::Completed);
    return {JobEnd::Completed, m_failed};
}

RunResult SyncEngine::RunTransfer() {
    constexpr Page page = Page::Transfer;
    JobState& s = m_state;
    m_failed = false;
    ForgetBar(page);
    m_touched.clear();
    s.SourceNewDirList.Compact();
    std::string path;

    // Create folders; this step is protocolled also with nothing to create.
    Write(page, "Creating new directories...");
    if (!CreateFolders(page, false)) return Stopped(page);

    const platform::LocalDateTime start = platform::LocalNow();
    Write(page, "...Done");
    Write(page, "Copy files...");
    double bytes = 0;
    std::string from;
    std::string to;
    std::string reason;
    const size_t copies = s.SourceNewFileList.Count();
    for (size_t i = 0; i < copies; ++i) {
        from.assign(s.SourceNewFileList.From(i));
        to.assign(s.SourceNewFileList.To(i));
        bytes += static_cast<double>(s.SourceNewFileList.Size(i));
        const std::int64_t done = Megabytes(bytes);
        if (platform::FileCopy(from, to, &reason, RootOf(to)))
            m_observer.ItemDone(page, Box::Copy, from);
        else
            WriteFailure(page, FailureText("File could not be copied: ", from, reason));
        SetBarPosition(page, done);
        if (s.fullstop.load()) return Stopped(page);
        if (i % 20 == 0) UpdateSpeed(start, done, SpeedFormat::A);
    }
    Write(page, "...Done");

    Write(page, "Move files...");
    const size_t moves = s.SourceNewMoveFileList.Count();
    for (size_t i = 0; i < moves; ++i) {
        from.assign(s.SourceNewMoveFileList.From(i));
        to.assign(s.SourceNewMoveFileList.To(i));
        bytes += static_cast<double>(s.SourceNewMoveFileList.Size(i));
        const std::int64_t done = Megabytes(bytes);
        // The collection chose the file because the target has none or an older one: the older
        // copy is replaced.
        if (platform::FileMove(from, to, &reason, true, RootOf(to)))
            m_observer.ItemDone(page, Box::Move, from);
        else
            WriteFailure(page, FailureText("File could not be moved: ", from, reason));
        SetBarPosition(page, done);
        if (s.fullstop.load()) return Stopped(page);
        if (i % 20 == 0) UpdateSpeed(start, done, SpeedFormat::A);
    }
    Write(page, "...Done");

    m_observer.ListFilled(page, Box::Move, {});
    m_observer.ListFilled(page, Box::Copy, {});
    SetBarPosition(page, 0);
    ClearPanels();
    // Only the folders that the transfer created take their source folders' times: a transfer
    // target is no mirror.
    FinishFolders();
    s.ClearCollectionLists();
    Write(page, "Transfer completed");
    m_observer.ProtocolScrolled(page);
    m_observer.JobEnded(page, JobEnd::Completed);
    return {JobEnd::Completed, m_failed};
}

}  // namespace corvane::engine
