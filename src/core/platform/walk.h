#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform {

// What an enumeration tells of one entry of a folder.
enum class EntryKind : std::uint8_t {
    // A file. POSIX: also every symbolic link, whatever it leads to (a file, a folder or
    // nowhere), as an item of its own with the link's own size and time (DirEntry::link).
    // Windows: a link to a file; one that leads nowhere counts as a file with the link's own
    // size and time, so that it can be deleted and its copy is reported as failed.
    File,
    // A folder; on Windows also a link to one (symbolic link, junction).
    Folder,
    // What the walks pass over: FIFOs, sockets and devices on POSIX; entries with the system
    // attribute on Windows.
    Other,
};

// Size and last-write time of a file.
struct FileStamp {
    std::uint64_t size = 0;
    // Milliseconds since 1970-01-01 00:00 UTC; parts of a millisecond are dropped (rounded
    // towards the past). Two stamps are equal to the millisecond or not at all.
    std::int64_t lastWriteMs = 0;
    // The item is a symbolic link kept as a link (POSIX): size and time are the link's own, and
    // it equals another item only when that is a link with the same target text.
    bool link = false;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One entry of a folder. The stamp is set for files only.
struct DirEntry {
    std::string name;
    EntryKind kind = EntryKind::File;
    FileStamp stamp;
    // The entry is a symbolic link (or a junction). POSIX: a file-like item, never followed,
    // whose stamp is the link's own (stamp.link set). Windows: kind and stamp are those of
    // what it leads to; the walks enter a folder link, but never delete what they found behind
    // one.
    bool link = false;
};

// The identity of a folder, whatever path leads to it: device and inode on POSIX, volume serial
// number and file index on Windows. The walks keep the identities of the folders on their
// current path and never enter one of them again, so that a link cycle ends.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// A folder's own attributes, as far as platform::CopyFolderAttributes carries them from a source
// folder to its target folder (POSIX: permissions, owner, group and last-write time), as opening
// the folder found them. Two folders whose attributes are known and equal need no such copy.
// Windows: never known.
struct FolderAttributes {
    bool known = false;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    friend bool operator==(const FolderAttributes&, const FolderAttributes&) = default;
};

// An open folder whose entries are read one at a time, in the order in which the file system
// returns them; "." and ".." are never returned. Sub-folders are opened relative to their parent
// (POSIX: openat on the parent's descriptor), so a deep walk does not resolve long paths again.
// A walk holds no handle per level: a folder read to its end lets its handle go (POSIX: below
// the first levels, except every so many levels), and its sub-folders are then opened through
// the nearest folder above that kept one, each step checked against the identity it had, so
// neither the number of open handles nor the length of the paths limits how deep a walk goes.
// The parent must outlive the sub-folders opened from it.
class FolderReader {
public:
    // Opens a folder by its full path, links followed. A root given without its trailing
    // separator, as the walks give it ("" on POSIX, "D:" on Windows), opens the root folder.
    explicit FolderReader(const std::string& path);
    // Opens the sub-folder `name` of an open folder. `path` is its full path, for platforms
    // that open by path.
    FolderReader(const FolderReader& parent, std::string_view name, const std::string& path);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // False when the folder could not be opened (missing, no folder, access denied); such a
    // folder yields no entries.
    bool ok() const;
    // The folder's identity; valid when ok().
    FolderId id() const;
    // The folder's attributes as it was opened; not known when !ok().
    FolderAttributes attributes() const;
    // Reads the next entry into `entry` (its storage is reused). False at the end, and when
    // reading fails.
    bool Next(DirEntry& entry);
    // True once Next() has returned false because the folder's end was reached, not because
    // reading failed: only then are all its entries known.
    bool complete() const;
    // The system's reason why the folder could not be opened or read to its end; empty when
    // nothing failed.
    std::string failure() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The target lookup: true when the path names a file (EntryKind::File: on POSIX a link is
// itself the item, on Windows it is followed), with its stamp. False for a folder, an entry that
// the walks pass over, and any failure.
bool LookupFile(const std::string& path, FileStamp& stamp);

// Whether both paths are symbolic links with the same target text (false when either is not a
// link or cannot be read).
bool SameLinks(const std::string& a, const std::string& b);

// True when nothing can exist below the path: it names nothing (or a link that leads nowhere),
// a folder above it is missing, or it names something that is not a folder. False when it is a
// folder and when the answer is unknown (access denied).
bool NothingBelow(const std::string& path);

}  // namespace corvane::platform
