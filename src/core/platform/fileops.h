#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::platform {

// The single file operations of a job. Each returns true on success; on failure it returns
// false and, when `reason` is given, puts the system's reason there in words. None throws.
// (The names avoid the Windows API's macros CopyFile, MoveFile and DeleteFile.)

// Copies a file to `to`, overwriting a file there (CopyFileW with fail-if-exists FALSE):
// - refused when `to` is read-only (POSIX: no owner write bit; Windows: the read-only or hidden
//   attribute) or a folder;
// - a file that replaces another is written under a temporary name in the target folder and
//   then takes the old file's place (POSIX: the two names are exchanged where the file system
//   can, and the old file deleted; renamed over it elsewhere), so an interrupted copy leaves
//   the old file or the new one under the name, never a torn one; after a system crash a
//   replacement just made may be shorter than its source, as a new file written in place may
//   be (a torn file differs in size or time and is found again by the next collection);
// - the last-write time (to the nanosecond where the file system keeps it) and the permission
//   bits or attributes are carried over.
//
// `root` (here and below): the folder that the job writes below (an entry's target folder).
// The folders from it down to the one that holds `to` are opened one by one without following
// links (POSIX), and the operation goes through that open folder: a link that stands in the
// way, or is swapped in during the run, makes it fail instead of leading outside the root.
// Without a root (or for the root itself) the path is taken as it is spelled.
//
// With `deleter`, a replacement leaves the deletion of the old data to it (see OldDataDeleter).
class OldDataDeleter;
bool FileCopy(const std::string& from, const std::string& to, std::string* reason = nullptr,
              std::string_view root = {}, OldDataDeleter* deleter = nullptr);

// Deletes the old data of replacements on a few threads of its own (POSIX). A replacement that
// exchanged names with the old file leaves that file under a temporary name beside the new one;
// freeing its blocks can take far longer than the copy itself, and the copies need not wait for
// it: FileCopy hands the old file over and goes on. A bounded number of files wait at a time
// (each holds its folder open); a replacement that finds the queue full deletes its old file
// itself. Finish (and the destructor) waits until every file handed over is deleted. A process
// that ends before leaves the old data under its temporary name, which the next run deletes as a
// stale temporary file; a deletion that fails does the same, as an old file that FileCopy fails
// to delete itself. FileCopy may be given one object from several threads. No effect on
// Windows, which replaces in one call.
class OldDataDeleter {
public:
    OldDataDeleter();
    ~OldDataDeleter();
    OldDataDeleter(const OldDataDeleter&) = delete;
    OldDataDeleter& operator=(const OldDataDeleter&) = delete;
    void Finish();

    // The platform's own side of it.
    struct Queue;
    Queue& queue() { return *m_queue; }

private:
    std::unique_ptr<Queue> m_queue;
};

// While an object of this class lives, the operations above on this thread keep the folders that
// they opened below a root (and the source folder they read from) open for the next operation,
// instead of opening every folder from the root down again: a job that works through a tree
// folder by folder then opens each folder about once, however deep it lies. A folder's handle
// was taken without following a link, so a link swapped in later still leads nowhere; a folder
// removed through RemoveDir is forgotten. The handles close when the last object goes, so that
// nothing stays open after a job (a drive can be ejected). Without an object every operation
// opens its folders afresh. No effect on Windows, which opens by path.
class ReuseFolderHandles {
public:
    ReuseFolderHandles();
    ~ReuseFolderHandles();
    ReuseFolderHandles(const ReuseFolderHandles&) = delete;
    ReuseFolderHandles& operator=(const ReuseFolderHandles&) = delete;
};

// Moves a file to `to` (MoveFileW): fails when something exists at `to`; works across file
// systems (a copy as above, then the source is deleted; when the source cannot be deleted the
// copy is removed again and the move fails); keeps the last-write time.
// With `replaceOlder`, a file at `to` whose last-write time is older than the source's is
// replaced, as a copy replaces one (never torn; refused when it is read-only); anything else
// there still makes the move fail, and a failed replacement leaves both files. When the
// source cannot be deleted after its copy replaced the old file, the move fails with both
// files in place.
bool FileMove(const std::string& from, const std::string& to, std::string* reason = nullptr,
              bool replaceOlder = false, std::string_view root = {});

// Clears the state that keeps a file from being deleted or written (POSIX: adds the owner write
// bit; Windows: SetFileAttributesW(0)). Links are left alone.
bool ClearFileAttributes(const std::string& path, std::string_view root = {});

// Deletes a file (or a link). A folder is not a file: deleting one fails.
bool FileDelete(const std::string& path, std::string* reason = nullptr, std::string_view root = {});

// Creates a folder with all missing parents; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path, std::string* reason = nullptr,
                      std::string_view root = {});

// Removes an empty folder; a link to a folder is removed as a link (as RemoveDirectoryW does).
bool RemoveDir(const std::string& path, std::string* reason = nullptr, std::string_view root = {});

// How finely the file system of a folder keeps last-write times, in milliseconds: 0 when it keeps
// them to the millisecond or finer; 10 (exFAT), 1000 (whole seconds: ext4 with small inodes,
// HFS+, many network shares) or 2000 (FAT). With `probe`, a file is written under a temporary
// name, given a time with a fraction and read back (the folder's own time is put back
// afterwards); without it, or where the probe is refused, the file system's type decides.
std::int64_t TimeGranularityMs(const std::string& folder, bool probe);

// Gives the folder `to` the last-write time and permission bits (attributes) of the folder
// `from`, so that a mirrored tree matches its source in its folders too.
bool CopyFolderAttributes(const std::string& from, const std::string& to);

}  // namespace corvane::platform
