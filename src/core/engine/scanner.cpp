#include "engine/scanner.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/source_record.h"
#include "platform/drives.h"
#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/temporary.h"
#include "platform/walk.h"

namespace corvane::engine {
namespace {

using platform::DirEntry;
using platform::EntryKind;
using platform::FileStamp;
using platform::FolderId;
using platform::FolderReader;

// The folders on the walk's current path, by identity: a folder met again below itself (a
// link cycle) is listed like any folder but not entered.
class CycleGuard {
public:
    bool Enter(const FolderId& id) {
        if (std::find(m_path.begin(), m_path.end(), id) != m_path.end()) return false;
        m_path.push_back(id);
        return true;
    }
    void Leave() { m_path.pop_back(); }

private:
    std::vector<FolderId> m_path;
};

// Appends separator + name to a path held in a buffer and takes it off again, so that a walk
// builds every path in one string.
class PathScope {
public:
    PathScope(std::string& path, std::string_view name) : m_path(path), m_length(path.size()) {
        m_path += platform::kPathSeparator;
        m_path += name;
    }
    ~PathScope() { m_path.resize(m_length); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    std::string& m_path;
    size_t m_length;
};

void ScanTargetFolder(JobState& state, FolderReader& reader, std::string& path, CycleGuard& guard) {
    std::vector<DirEntry> entries;
    std::vector<std::string> stale;
    const bool complete = ReadFolder(reader, entries, state.lookOnly ? nullptr : &stale);
    // What a killed run left behind goes as the next run walks its folder.
    for (const std::string& name : stale) {
        PathScope leftover(path, name);
        platform::FileDelete(path);
    }
    size_t folder = FileList::npos;  // its number on filesToDelete, taken at its first file
    for (const DirEntry& entry : entries) {
        if (entry.kind == EntryKind::File) {
            if (folder == FileList::npos) folder = state.filesToDelete.Folder(path);
            state.filesToDelete.Add(folder, entry.name, entry.stamp);
            ++state.targetFiles;
            state.targetBytes += static_cast<double>(entry.stamp.size);
            continue;
        }
        PathScope child(path, entry.name);
        if (state.foldersToDelete.Find(path) == PathList::npos) state.foldersToDelete.Add(path);
        if (entry.link) state.linkedTargetFolders.insert(platform::PathKey(path));
        FolderReader sub(reader, entry.name, path);
        if (!sub.ok()) {
            state.unreadableTargetFolders.emplace_back(path, sub.failure());
        } else if (guard.Enter(sub.id())) {
            ScanTargetFolder(state, sub, path, guard);
            guard.Leave();
        }
        ++state.targetFolders;
    }
    if (complete)
        state.scannedTargetFolders.insert(platform::PathKey(path));
    else
        state.unreadableTargetFolders.emplace_back(path, reader.failure());
}

// What the comparison walk knows of the target-side folder that matches the source folder in
// hand, so that it asks the file system only when it must.
enum class TargetFolder {
    Listed,   // enumerated by ScanTarget: its files are on filesToDelete
    Missing,  // nothing can exist in it
    Unknown,  // ask the file system
};

TargetFolder TargetFolderState(const JobState& state, const std::string& path,
                               TargetFolder parent) {
    // (A folder below one that is missing may still have been listed, behind a link that goes.)
    if (parent == TargetFolder::Missing) return TargetFolder::Missing;
    if (state.scannedTargetFolders.count(platform::PathKey(path))) return TargetFolder::Listed;
    return platform::NothingBelow(path.empty() ? std::string(1, platform::kPathSeparator) : path)
               ? TargetFolder::Missing
               : TargetFolder::Unknown;
}

// The counterpart of a source file on the target side: a file of the same path (the target
// lookup), with its stamp, and its slot on filesToDelete (npos when it is not there).
struct Counterpart {
    bool found = false;
    FileStamp stamp;
    size_t slot = FileList::npos;
};

// `path` is the target file's path, `name` its last part, `listed` the number of its folder on
// filesToDelete (npos when no file of that folder is there).
Counterpart LookUpCounterpart(const JobState& state, const std::string& path, std::string_view name,
                              TargetFolder folder, size_t listed) {
    Counterpart c;
    if (folder == TargetFolder::Missing) return c;
    c.slot = state.filesToDelete.Find(listed, name);
    if (c.slot != FileList::npos) {
        c.found = true;
        c.stamp = state.filesToDelete.Stamp(c.slot);
    } else if (folder == TargetFolder::Unknown) {
        c.found = platform::LookupFile(path, c.stamp);
    }
    return c;
}

// Target folders whose source folder could not be read to its end (keys). What lies below
// them on the target side is no deletion candidate: a folder that is unreadable for a moment
// (permissions, a failing disk) must not cost its backup.
using Protected = std::unordered_set<std::string>;

// The comparison on the recorded source tree, shared by CompareSource and ScanTransferSource;
// `onFile` decides what becomes of each source file.
template <typename OnFile>
void CompareFolder(JobState& state, SourceRecord::Reader& reader, std::string& source,
                   std::string& target, TargetFolder targetFolder, Protected& protect,
                   const OnFile& onFile) {
    // The files of this folder on filesToDelete are found by name alone.
    const size_t listed = targetFolder == TargetFolder::Missing
                              ? FileList::npos
                              : state.filesToDelete.KnownFolder(target);
    for (;;) {
        const SourceRecord::Entry entry = reader.Next();
        switch (entry.kind) {
            case SourceRecord::Kind::End:
                return;
            case SourceRecord::Kind::Incomplete:
                protect.insert(platform::PathKey(target));
                continue;
            case SourceRecord::Kind::File:
            case SourceRecord::Kind::Link: {
                PathScope sourceChild(source, entry.name);
                PathScope targetChild(target, entry.name);
                state.sourceBytes += static_cast<double>(entry.stamp.size);
                ++state.sourceFiles;
                const Counterpart counterpart =
                    LookUpCounterpart(state, target, entry.name, targetFolder, listed);
                onFile(source, target, entry.stamp, counterpart);
                if (counterpart.slot != FileList::npos)
                    state.filesToDelete.Remove(counterpart.slot);
                continue;
            }
            default:
                break;
        }
        PathScope sourceChild(source, entry.name);
        PathScope targetChild(target, entry.name);
        ++state.sourceFolders;
        state.folderPairs.Add(source, target);
        // A link in the target where the source has a folder may lead anywhere: it goes as a
        // link, and a real folder takes its place, filled as a new one.
        bool linkInTheWay = false;
        if (targetFolder != TargetFolder::Missing) {
            if (state.linkedTargetFolders.count(platform::PathKey(target))) {
                linkInTheWay = true;
            } else if (targetFolder == TargetFolder::Listed) {
                // A link is listed as an item of its own; it goes with the links in the way.
                const size_t fileSlot = state.filesToDelete.Find(listed, entry.name);
                if (fileSlot != FileList::npos && state.filesToDelete.Stamp(fileSlot).link) {
                    linkInTheWay = true;
                    state.filesToDelete.Remove(fileSlot);
                }
            } else {
                FileStamp found;
                linkInTheWay = platform::LookupFile(target, found) && found.link;
            }
        }
        const size_t slot = state.foldersToDelete.Find(target);
        if (slot != PathList::npos) state.foldersToDelete.Remove(slot);
        if (linkInTheWay) state.targetLinksInTheWay.push_back(target);
        if (slot == PathList::npos || linkInTheWay) {
            state.foldersToCreate.Add(target);
            state.newFolderSources.push_back(source);
        }
        if (entry.kind == SourceRecord::Kind::Folder)
            CompareFolder(state, reader, source, target,
                          linkInTheWay ? TargetFolder::Missing
                                       : TargetFolderState(state, target, targetFolder),
                          protect, onFile);
        else if (entry.kind == SourceRecord::Kind::UnreadableFolder)
            protect.insert(platform::PathKey(target));
    }
}

// Whether a folder of the set is the path itself (`self`) or one of the folders above it.
bool Covered(const std::unordered_set<std::string>& folders, std::string_view path, bool self) {
    if (!self) path = platform::ParentFolder(path);
    while (!path.empty()) {
        if (folders.count(platform::PathKey(path))) return true;
        const std::string_view parent = platform::ParentFolder(path);
        if (parent.size() >= path.size()) return false;
        path = parent;
    }
    return false;
}

// Takes off the delete lists every line at or below a protected folder, and every line below
// a folder that the target walk reached through a link.
void KeepProtected(JobState& state, const Protected& protect) {
    if (protect.empty() && state.linkedTargetFolders.empty()) return;
    auto keep = [&](auto& list) {
        for (size_t slot = 0; slot < list.SlotCount(); ++slot) {
            if (!list.Holds(slot)) continue;
            const auto line = list.Line(slot);
            if (Covered(protect, line, true) || Covered(state.linkedTargetFolders, line, false))
                list.Remove(slot);
        }
    };
    keep(state.filesToDelete);
    keep(state.foldersToDelete);
}

template <typename OnFile>
void WalkSource(JobState& state, const SourceRecord& record, std::string_view source,
                std::string_view target, const OnFile& onFile) {
    std::string sourcePath = platform::DropTrailingSeparator(source);
    std::string targetPath = platform::DropTrailingSeparator(target);
    Protected protect;
    if (record.opened()) {
        state.folderPairs.Add(sourcePath, targetPath);
        const TargetFolder targetFolder =
            TargetFolderState(state, targetPath, TargetFolder::Unknown);
        SourceRecord::Reader reader(record);
        CompareFolder(state, reader, sourcePath, targetPath, targetFolder, protect, onFile);
    }
    if (!record.opened() || !record.complete()) protect.insert(platform::PathKey(targetPath));
    KeepProtected(state, protect);
}

SourceRecord Record(std::string_view source) {
    SourceRecord record;
    record.Walk(platform::DropTrailingSeparator(source));
    return record;
}

}  // namespace

bool ReadFolder(FolderReader& reader, std::vector<DirEntry>& entries,
                std::vector<std::string>* stale) {
    entries.clear();
    DirEntry entry;
    while (reader.Next(entry)) {
        if (entry.kind == EntryKind::Other || PassedOver(entry.name)) continue;
        if (entry.name.size() > 12 && entry.name[0] == '.' &&
            platform::IsTemporaryName(entry.name)) {
            // A leftover link goes as a link: what it leads to stays.
            if (stale && entry.kind == EntryKind::File &&
                platform::IsStaleTemporaryName(entry.name))
                stale->push_back(entry.name);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
        return platform::NameLess(a.name, b.name);
    });
    return reader.complete();
}

bool SameTime(std::int64_t aMs, std::int64_t bMs, std::int64_t granularityMs) {
    if (granularityMs <= 1) return aMs == bMs;
    return aMs - bMs < granularityMs && bMs - aMs < granularityMs;
}

bool OlderTime(std::int64_t targetMs, std::int64_t sourceMs, std::int64_t granularityMs) {
    if (granularityMs <= 1) return targetMs < sourceMs;
    return sourceMs - targetMs >= granularityMs;
}

bool FolderReachable(std::string_view path) {
    if (platform::IsNetworkPath(path))
        return platform::DirectoryExists(path) || platform::ForceDirectories(std::string(path));
    return platform::DrivePresent(path);
}

bool ReadFolderReachable(std::string_view path) {
    if (platform::IsNetworkPath(path)) return platform::DirectoryExists(path);
    return platform::DrivePresent(path) && platform::DirectoryExists(path);
}

bool PassedOver(std::string_view name) {
    return name == "." || name == ".." || name == "RECYCLER" || name == "System Volume Information";
}

void ScanTarget(JobState& state, std::string_view target) {
    state.scannedTargetFolders.clear();
    state.linkedTargetFolders.clear();
    state.unreadableTargetFolders.clear();
    std::string path = platform::DropTrailingSeparator(target);
    FolderReader reader(path);
    if (!reader.ok()) {
        // A target folder that is not there yet is made by the execution; one that is there and
        // cannot be read is reported.
        if (!platform::NothingBelow(path.empty() ? std::string(1, platform::kPathSeparator) : path))
            state.unreadableTargetFolders.emplace_back(path, reader.failure());
        return;
    }
    CycleGuard guard;
    guard.Enter(reader.id());
    ScanTargetFolder(state, reader, path, guard);
}

void CompareSource(JobState& state, std::string_view source, std::string_view target) {
    CompareSource(state, Record(source), source, target);
}

void CompareSource(JobState& state, const SourceRecord& record, std::string_view source,
                   std::string_view target) {
    WalkSource(
        state, record, source, target,
        [&state](const std::string& from, const std::string& to, const FileStamp& stamp,
                 const Counterpart& counterpart) {
            const std::int64_t step = state.timeGranularityMs;
            if (!counterpart.found) {
                state.filesToCopy.Add(from, to, stamp.size);
                state.copyBytes += static_cast<double>(stamp.size);
            } else if (stamp.link || counterpart.stamp.link) {
                // A link equals only a link with the same target text.
                if (!(stamp.link && counterpart.stamp.link && platform::SameLinks(from, to))) {
                    state.filesToReplace.Add(from, to, stamp.size);
                    state.replaceBytes += static_cast<double>(stamp.size);
                }
            } else if (counterpart.stamp.size != stamp.size ||
                       !SameTime(counterpart.stamp.lastWriteMs, stamp.lastWriteMs, step)) {
                if (OlderTime(stamp.lastWriteMs, counterpart.stamp.lastWriteMs, step))
                    state.overwritesOrDeletes = true;
                state.filesToReplace.Add(from, to, stamp.size);
                state.replaceBytes += static_cast<double>(stamp.size);
            }
        });
}

void ScanTransferSource(JobState& state, std::string_view source, std::string_view target,
                        std::uint8_t option) {
    ScanTransferSource(state, Record(source), source, target, option);
}

void ScanTransferSource(JobState& state, const SourceRecord& record, std::string_view source,
                        std::string_view target, std::uint8_t option) {
    PairList& list = option == 0 ? state.filesToCopy : state.filesToMove;
    WalkSource(state, record, source, target,
               [&state, &list](const std::string& from, const std::string& to,
                               const FileStamp& stamp, const Counterpart& counterpart) {
                   if (counterpart.found && stamp.link && counterpart.stamp.link &&
                       platform::SameLinks(from, to))
                       return;
                   if (counterpart.found && !OlderTime(counterpart.stamp.lastWriteMs,
                                                       stamp.lastWriteMs, state.timeGranularityMs))
                       return;
                   list.Add(from, to, stamp.size);
                   state.copyBytes += static_cast<double>(stamp.size);
               });
}

}  // namespace corvane::engine
