#include "engine/scanner.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/tree_record.h"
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
using Kind = TreeRecord::Kind;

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

// Where names are the same without regard to case beyond ASCII (Windows), two names that the
// file system takes for one need not meet in the NameLess order: the comparison then asks the
// file system about such a name rather than take it for missing on the other side.
bool BeyondAscii(std::string_view name) {
    return std::any_of(name.begin(), name.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

bool IsFolder(Kind kind) {
    return kind == Kind::Folder || kind == Kind::CycleFolder || kind == Kind::UnreadableFolder;
}

// A place in a target record: the entry in hand, read ahead of the source entry that the
// comparison holds against it.
class TargetCursor {
public:
    explicit TargetCursor(const TreeRecord& record) : m_reader(record) { Advance(); }
    const TreeRecord::Entry& current() const { return m_current; }
    // At the end of the folder in hand.
    bool AtEnd() const { return m_current.kind == Kind::End; }
    void Advance() { m_current = m_reader.Next(); }
    // Moves past the Incomplete mark that opens a folder not read to its end; false then.
    bool EnterFolder() {
        if (m_current.kind != Kind::Incomplete) return true;
        Advance();
        return false;
    }
    // Moves past the rest of the folder in hand, its End included.
    void SkipFolder() {
        for (size_t depth = 0;; Advance()) {
            if (m_current.kind == Kind::Folder) {
                ++depth;
            } else if (m_current.kind == Kind::End) {
                if (depth == 0) break;
                --depth;
            }
        }
        Advance();
    }

private:
    TreeRecord::Reader m_reader;
    TreeRecord::Entry m_current;
};

// Target folders whose source folder could not be read to its end (keys). What lies below
// them on the target side is no deletion candidate: a folder that is unreadable for a moment
// (permissions, a failing disk) must not cost its backup.
using Protected = std::unordered_set<std::string>;

struct Comparison {
    explicit Comparison(JobState& s) : state(s) {}
    JobState& state;
    Protected protect;
    // Whether what only the target has goes on the delete lists (backup, restore) or is only
    // passed over (transfer).
    bool listExtras = true;
    // Every target folder listed and read to its end goes to scannedTargetFolders (ScanTarget).
    bool noteListed = false;
};

void ListFolder(Comparison& c, TargetCursor& cursor, std::string& folder);

// Puts the target entry in hand, in the folder `folder`, on the delete lists, a folder with
// everything in it (a folder before the folders inside it, each folder once), and moves past
// it. `number` is the folder's number on filesToDelete, taken at its first file.
void ListEntry(Comparison& c, TargetCursor& cursor, std::string& folder, size_t& number) {
    const TreeRecord::Entry entry = cursor.current();
    cursor.Advance();
    JobState& s = c.state;
    if (entry.kind == Kind::File || entry.kind == Kind::Link) {
        if (!c.listExtras) return;
        if (number == FileList::npos) number = s.filesToDelete.Folder(folder);
        s.filesToDelete.Add(number, entry.name, entry.stamp);
        return;
    }
    if (!IsFolder(entry.kind)) return;
    PathScope child(folder, entry.name);
    if (c.listExtras && s.foldersToDelete.Find(folder) == PathList::npos)
        s.foldersToDelete.Add(folder);
    if (entry.kind == Kind::Folder) ListFolder(c, cursor, folder);
}

// Lists every entry of the target folder in hand (`folder`) and moves past its End.
void ListFolder(Comparison& c, TargetCursor& cursor, std::string& folder) {
    const bool complete = cursor.EnterFolder();
    size_t number = FileList::npos;
    while (!cursor.AtEnd()) ListEntry(c, cursor, folder, number);
    cursor.Advance();
    if (complete && c.noteListed) c.state.scannedTargetFolders.insert(platform::PathKey(folder));
}

// What the comparison walk knows of the target-side folder that matches the source folder in
// hand, so that it asks the file system only when it must.
enum class TargetFolder {
    Listed,    // enumerated by ScanTarget: its files are on filesToDelete
    Recorded,  // in the target record, read to its end: what it lacks is not there
    Partial,   // in the target record, not read to its end: what it lacks is asked for
    Missing,   // nothing can exist in it
    Unknown,   // ask the file system
};

TargetFolder TargetFolderState(const JobState& state, const std::string& path,
                               TargetFolder parent) {
    // (A folder below one that is missing may still have been listed, behind a link that goes.)
    if (parent == TargetFolder::Missing) return TargetFolder::Missing;
    if (!state.scannedTargetFolders.empty() &&
        state.scannedTargetFolders.count(platform::PathKey(path)))
        return TargetFolder::Listed;
    return platform::NothingBelow(path.empty() ? std::string(1, platform::kPathSeparator) : path)
               ? TargetFolder::Missing
               : TargetFolder::Unknown;
}

// Whether a name that the target record does not have must be asked for.
bool AskFileSystem(TargetFolder folder, std::string_view name) {
    return folder == TargetFolder::Unknown || folder == TargetFolder::Partial ||
           (folder == TargetFolder::Recorded && BeyondAscii(name));
}

// The counterpart of a source file on the target side: a file of the same path (the target
// lookup), with its stamp, and its slot on filesToDelete (npos when it is not there).
struct Counterpart {
    bool found = false;
    FileStamp stamp;
    size_t slot = FileList::npos;
};

// The comparison of a source folder (read from the source record) with its target folder (read
// from the target record where `cursor` is given, standing at the folder's first entry), shared
// by CompareSource and ScanTransferSource: the two lists of names, both in name order, are
// merged. `onFile` decides what becomes of each source file; what only the target has is
// listed for deletion in the order of the target's walk. `target` is the target folder's path
// spelled with the source's names, `spelled` with the target's own names: the two differ where
// a file system that ignores case has a folder under another case, and what is listed for
// deletion is named as the target has it.
template <typename OnFile>
void CompareFolder(Comparison& c, TreeRecord::Reader& reader, TargetCursor* cursor,
                   std::string& source, std::string& target, std::string& spelled,
                   TargetFolder targetFolder, const OnFile& onFile) {
    JobState& state = c.state;
    // Lines that earlier walks put on filesToDelete for this folder (ScanTarget, or an earlier
    // entry with the same target) are found by name.
    const size_t listed = targetFolder == TargetFolder::Missing || state.filesToDelete.Empty()
                              ? FileList::npos
                              : state.filesToDelete.KnownFolder(target);
    size_t extras = FileList::npos;  // the folder's number for what only the target has
    // The target entry in hand is not in the source folder: it is listed, unless the file
    // system says that the source has it under a name that differs only in case.
    auto listExtra = [&] {
        const std::string_view name = cursor->current().name;
        if (BeyondAscii(name)) {
            PathScope sourceChild(source, name);
            if (platform::FileExists(source) || platform::DirectoryExists(source)) {
                const bool folder = cursor->current().kind == Kind::Folder;
                cursor->Advance();
                if (folder) cursor->SkipFolder();
                return;
            }
        }
        ListEntry(c, *cursor, spelled, extras);
    };

    for (;;) {
        const TreeRecord::Entry entry = reader.Next();
        if (entry.kind == Kind::End) break;
        if (entry.kind == Kind::Incomplete) {
            c.protect.insert(platform::PathKey(target));
            continue;
        }
        // The target's entry of the same name, when the target record holds this folder.
        bool matched = false;
        TreeRecord::Entry counterpart{};
        if (cursor) {
            while (!cursor->AtEnd() && !platform::PathsEqual(cursor->current().name, entry.name) &&
                   platform::NameLess(cursor->current().name, entry.name))
                listExtra();
            matched = !cursor->AtEnd() && platform::PathsEqual(cursor->current().name, entry.name);
            if (matched) counterpart = cursor->current();
        }
        const bool sourceFile = entry.kind == Kind::File || entry.kind == Kind::Link;
        if (matched && (sourceFile ? IsFolder(counterpart.kind) : counterpart.kind == Kind::File)) {
            // A folder where the source has a file, or a file where it has a folder: it goes.
            ListEntry(c, *cursor, spelled, extras);
            matched = false;
        }

        if (sourceFile) {
            PathScope sourceChild(source, entry.name);
            PathScope targetChild(target, entry.name);
            state.sourceBytes += static_cast<double>(entry.stamp.size);
            ++state.sourceFiles;
            Counterpart found;
            if (targetFolder != TargetFolder::Missing) {
                if (listed != FileList::npos)
                    found.slot = state.filesToDelete.Find(listed, entry.name);
                if (matched) {
                    found.found = true;
                    found.stamp = counterpart.stamp;
                    cursor->Advance();
                } else if (found.slot != FileList::npos) {
                    found.found = true;
                    found.stamp = state.filesToDelete.Stamp(found.slot);
                } else if (AskFileSystem(targetFolder, entry.name)) {
                    found.found = platform::LookupFile(target, found.stamp);
                }
            }
            onFile(source, target, entry.stamp, found);
            if (found.slot != FileList::npos) state.filesToDelete.Remove(found.slot);
            continue;
        }

        // A folder. A link in the target where the source has a folder may lead anywhere: it
        // goes as a link, and a real folder takes its place, filled as a new one.
        bool linkInTheWay = false;
        bool walked = false;  // the target record holds the folder's entries, next in line
        if (matched) {
            linkInTheWay = counterpart.kind == Kind::Link;
            walked = counterpart.kind == Kind::Folder;
            cursor->Advance();
        }
        PathScope sourceChild(source, entry.name);
        PathScope targetChild(target, entry.name);
        PathScope spelledChild(spelled, walked ? counterpart.name : entry.name);
        ++state.sourceFolders;
        state.folderPairs.Add(source, target);
        state.folderPairsInStep.push_back(walked && entry.kind == Kind::Folder &&
                                          entry.attributes.known &&
                                          entry.attributes == counterpart.attributes);
        if (targetFolder != TargetFolder::Missing && !linkInTheWay) {
            if (!state.linkedTargetFolders.empty() &&
                state.linkedTargetFolders.count(platform::PathKey(target))) {
                linkInTheWay = true;
            } else if (listed != FileList::npos) {
                // A link is listed as an item of its own; it goes with the links in the way.
                const size_t fileSlot = state.filesToDelete.Find(listed, entry.name);
                if (fileSlot != FileList::npos && state.filesToDelete.Stamp(fileSlot).link) {
                    linkInTheWay = true;
                    state.filesToDelete.Remove(fileSlot);
                }
            }
            if (!linkInTheWay && !matched && AskFileSystem(targetFolder, entry.name)) {
                FileStamp found;
                linkInTheWay = platform::LookupFile(target, found) && found.link;
            }
        }
        size_t slot = PathList::npos;
        if (!state.foldersToDelete.Empty()) {
            slot = state.foldersToDelete.Find(target);
            if (slot != PathList::npos) state.foldersToDelete.Remove(slot);
        }
        if (linkInTheWay) state.targetLinksInTheWay.push_back(target);
        if (linkInTheWay || (slot == PathList::npos && !(matched && IsFolder(counterpart.kind)))) {
            state.foldersToCreate.Add(target);
            state.newFolderSources.push_back(source);
        }
        if (walked && linkInTheWay) {
            // Nothing behind a link is deleted.
            cursor->SkipFolder();
            walked = false;
        }
        if (entry.kind == Kind::Folder) {
            if (walked) {
                const TargetFolder below =
                    cursor->EnterFolder() ? TargetFolder::Recorded : TargetFolder::Partial;
                CompareFolder(c, reader, cursor, source, target, spelled, below, onFile);
            } else {
                CompareFolder(c, reader, nullptr, source, target, spelled,
                              linkInTheWay ? TargetFolder::Missing
                                           : TargetFolderState(state, target, targetFolder),
                              onFile);
            }
            continue;
        }
        // A source folder that was not walked (a link cycle, unreadable): what the target has
        // in it stays listed, and below an unreadable one it is protected.
        if (walked) ListFolder(c, *cursor, spelled);
        if (entry.kind == Kind::UnreadableFolder) c.protect.insert(platform::PathKey(target));
    }
    if (cursor) {
        while (!cursor->AtEnd()) listExtra();
        cursor->Advance();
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
void WalkSource(JobState& state, const TreeRecord& record, const TreeRecord* targetRecord,
                bool listExtras, std::string_view source, std::string_view target,
                const OnFile& onFile) {
    std::string sourcePath = platform::DropTrailingSeparator(source);
    std::string targetPath = platform::DropTrailingSeparator(target);
    std::string spelledPath = targetPath;
    Comparison c(state);
    c.listExtras = listExtras;
    if (record.opened()) {
        state.folderPairs.Add(sourcePath, targetPath);
        state.folderPairsInStep.push_back(
            targetRecord && targetRecord->opened() && record.rootAttributes().known &&
            record.rootAttributes() == targetRecord->rootAttributes());
        TreeRecord::Reader reader(record);
        if (targetRecord && targetRecord->opened()) {
            TargetCursor cursor(*targetRecord);
            const TargetFolder root =
                cursor.EnterFolder() ? TargetFolder::Recorded : TargetFolder::Partial;
            CompareFolder(c, reader, &cursor, sourcePath, targetPath, spelledPath, root, onFile);
        } else {
            CompareFolder(c, reader, nullptr, sourcePath, targetPath, spelledPath,
                          TargetFolderState(state, targetPath, TargetFolder::Unknown), onFile);
        }
    }
    if (!record.opened() || !record.complete()) c.protect.insert(platform::PathKey(targetPath));
    KeepProtected(state, c.protect);
}

TreeRecord Record(std::string_view source) {
    TreeRecord record;
    record.Walk(platform::DropTrailingSeparator(source));
    return record;
}

}  // namespace

void FolderListing::Clear() {
    m_items.clear();
    m_names.clear();
}

void FolderListing::Add(const DirEntry& entry) {
    Item item{};
    item.size = entry.stamp.size;
    item.lastWriteMs = entry.stamp.lastWriteMs;
    item.nameOffset = static_cast<std::uint32_t>(m_names.size());
    item.nameSize = static_cast<std::uint16_t>(entry.name.size());
    item.kind = entry.kind;
    item.flags = static_cast<std::uint8_t>((entry.link ? 1 : 0) | (entry.stamp.link ? 2 : 0));
    m_names += entry.name;
    m_items.push_back(item);
}

void FolderListing::Sort() {
    std::sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) {
        return platform::NameLess(NameOf(a), NameOf(b));
    });
}

FolderListing::Entry FolderListing::operator[](size_t i) const {
    const Item& item = m_items[i];
    Entry entry{NameOf(item), item.kind, {}, (item.flags & 1) != 0};
    entry.stamp.size = item.size;
    entry.stamp.lastWriteMs = item.lastWriteMs;
    entry.stamp.link = (item.flags & 2) != 0;
    return entry;
}

bool ReadFolder(platform::FolderReader& reader, FolderListing& listing,
                std::vector<std::string>* stale) {
    listing.Clear();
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
        listing.Add(entry);
    }
    listing.Sort();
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

TreeRecord RecordTarget(JobState& state, std::string_view target) {
    state.scannedTargetFolders.clear();
    state.linkedTargetFolders.clear();
    state.unreadableTargetFolders.clear();
    const std::string path = platform::DropTrailingSeparator(target);
    TreeRecord record;
    record.Walk(path, !state.lookOnly);
    state.targetFiles += record.files();
    state.targetFolders += record.folders();
    state.targetBytes += record.bytes();
    for (const std::string& folder : record.linkedFolders())
        state.linkedTargetFolders.insert(platform::PathKey(folder));
    // A target folder that is not there yet is made by the execution; one that is there and
    // cannot be read is reported.
    if (!record.opened() &&
        platform::NothingBelow(path.empty() ? std::string(1, platform::kPathSeparator) : path))
        return record;
    state.unreadableTargetFolders = record.unreadable();
    return record;
}

void ScanTarget(JobState& state, std::string_view target) {
    const TreeRecord record = RecordTarget(state, target);
    if (!record.opened()) return;
    Comparison c(state);
    c.noteListed = true;
    TargetCursor cursor(record);
    std::string path = platform::DropTrailingSeparator(target);
    ListFolder(c, cursor, path);
}

void CompareSource(JobState& state, std::string_view source, std::string_view target) {
    CompareSource(state, Record(source), source, target);
}

void CompareSource(JobState& state, const TreeRecord& record, std::string_view source,
                   std::string_view target) {
    CompareSource(state, record, nullptr, source, target);
}

void CompareSource(JobState& state, const TreeRecord& record, const TreeRecord* targetRecord,
                   std::string_view source, std::string_view target) {
    WalkSource(
        state, record, targetRecord, true, source, target,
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

void ScanTransferSource(JobState& state, const TreeRecord& record, std::string_view source,
                        std::string_view target, std::uint8_t option) {
    ScanTransferSource(state, record, nullptr, source, target, option);
}

void ScanTransferSource(JobState& state, const TreeRecord& record, const TreeRecord* targetRecord,
                        std::string_view source, std::string_view target, std::uint8_t option) {
    PairList& list = option == 0 ? state.filesToCopy : state.filesToMove;
    WalkSource(state, record, targetRecord, false, source, target,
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
