#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

#include "platform/confined_path_posix.h"
#include "platform/error.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/temporary.h"
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::platform {
namespace {

using posix::ConfinedPath;
using posix::Descriptor;
using posix::Fail;
using posix::Place;

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyWithReadWrite(int in, int out) {
    static constexpr size_t kBuffer = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    for (;;) {
        const ssize_t n = read(in, buffer.get(), kBuffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteAll(out, buffer.get(), static_cast<size_t>(n))) return false;
    }
}

// Copies a range of `in` to the same place in `out`.
bool CopyRange(int in, int out, off_t start, off_t end) {
    static constexpr size_t kBuffer = 256 * 1024;
    std::unique_ptr<char[]> buffer;
    while (start < end) {
        const size_t chunk = static_cast<size_t>(std::min<off_t>(end - start, 1 << 30));
        off_t from = start;
        off_t to = start;
        ssize_t n = copy_file_range(in, &from, out, &to, chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // No copy_file_range between these two: read and write.
            if (!buffer) buffer.reset(new char[kBuffer]);
            n = pread(in, buffer.get(), std::min(chunk, kBuffer), start);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n > 0) {
                for (ssize_t written = 0; written < n;) {
                    const ssize_t w = pwrite(out, buffer.get() + written,
                                             static_cast<size_t>(n - written), start + written);
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) return false;
                    written += w;
                }
            }
        }
        if (n == 0) return true;  // the file became shorter meanwhile
        start += n;
    }
    return true;
}

// A file with holes (fewer blocks allocated than its size needs) is copied with its holes:
// only the ranges with data are written, and the length is set at the end. -1 when the file
// has no holes or the system cannot tell where they are; then the plain copy does it.
int CopySparse(int in, int out, const struct stat& source) {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    if (source.st_size == 0 || static_cast<off_t>(source.st_blocks) * 512 >= source.st_size)
        return -1;
    const off_t size = source.st_size;
    off_t position = 0;
    while (position < size) {
        const off_t data = lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole is left
            return position == 0 ? -1 : 0;
        }
        off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) return 0;
        hole = std::min(hole, size);
        if (!CopyRange(in, out, data, hole)) return 0;
        position = hole;
    }
    return ftruncate(out, size) == 0 ? 1 : 0;
#else
    (void)in;
    (void)out;
    (void)source;
    return -1;
#endif
}

// Copies the bytes of `in` (of the given size) to the empty file `out`. copy_file_range keeps
// the data in the kernel (and shares extents where the file system can); systems or file
// system pairs without it fall back to read and write.
bool CopyData(int in, int out, const struct stat& source) {
    const auto size = static_cast<std::uint64_t>(source.st_size);
    if (size == 0) return CopyWithReadWrite(in, out);  // may be a file whose size lies (procfs)
    const int sparse = CopySparse(in, out, source);
    if (sparse >= 0) return sparse == 1;
    std::uint64_t copied = 0;
    for (;;) {
        const size_t chunk = static_cast<size_t>(
            std::min<std::uint64_t>(size > copied ? size - copied : 1 << 20, 1ull << 30));
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (copied == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                errno == EOPNOTSUPP || errno == EBADF || errno == EPERM)) {
                if (lseek(in, 0, SEEK_SET) != 0 || lseek(out, 0, SEEK_SET) != 0) return false;
                return CopyWithReadWrite(in, out);
            }
            return false;
        }
        if (n == 0) return true;
        copied += static_cast<std::uint64_t>(n);
        // The size known at the start is copied: stop without one more call that would only
        // report the end. A file that grows meanwhile has a new time and is copied again later.
        if (copied == size) return true;
    }
}

// The process's umask, read where reading it changes nothing (umask() itself sets it, which
// would race with files created meanwhile by other threads); -1 when unknown.
int ProcessUmask() {
    static const int mask = [] {
        FILE* status = std::fopen("/proc/self/status", "re");
        if (!status) return -1;
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        return found ? static_cast<int>(value) : -1;
    }();
    return mask;
}

// The process's effective user and group, read once: a job does not change them.
uid_t EffectiveUser() {
    static const uid_t user = geteuid();
    return user;
}

gid_t EffectiveGroup() {
    static const gid_t group = getegid();
    return group;
}

// Times and permission bits of the source, set on the written file before it gets its name.
// The bits come last: a copy killed before them is whole and dated, and keeps the owner write
// bit it was created with, so that a later run can still replace it.
// `bitsRight`: the file was created with exactly the source's bits. `folder`: the folder the
// file was created in, when known; a new file there already has the source's owner when the
// process's user owns the source and the group that the folder hands to new files is the
// source's.
bool CarryOver(int out, const struct stat& source, bool bitsRight = false,
               const struct stat* folder = nullptr) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (futimens(out, times) != 0) return false;
    // Run by root (a system backup), a copy keeps its owner too; a file system without owners
    // refuses, and the copy stands all the same. Before the mode: a new owner clears set-id bits.
    if (EffectiveUser() == 0) {
        // A folder with the set-group-id bit gives new files its group; some mounts do that
        // for every folder, so the group is certain only where the two rules agree.
        const bool groupRight =
            folder && (folder->st_mode & S_ISGID
                           ? source.st_gid == folder->st_gid
                           : source.st_gid == EffectiveGroup() && folder->st_gid == source.st_gid);
        if (!groupRight || source.st_uid != EffectiveUser())
            (void)!fchown(out, source.st_uid, source.st_gid);
    }
    return bitsRight || fchmod(out, source.st_mode & 07777) == 0;
}

// Opens a source file for reading without waiting on it: a FIFO or a device swapped in for a
// file since the collection would block the open (and the job with it) for ever. Refuses what
// is not a regular file, by the type of what was opened. (The open's O_NONBLOCK stays: it
// changes nothing for a regular file's reads.) With `noFollow`, a link is not opened:
// kSourceIsLink, without a reason.
// Returns the descriptor, or -1 with the reason.
constexpr int kSourceIsLink = -2;

int OpenSource(const Place& from, struct stat& source, std::string* reason, bool noFollow = false) {
    Descriptor in(
        openat(from.dir, from.c(),
               O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0)));
    if (in.get() < 0) {
        if (noFollow && errno == ELOOP) return kSourceIsLink;
        Fail(reason, errno);
        return -1;
    }
    bool ok = fstat(in.get(), &source) == 0;
    if (!ok)
        Fail(reason, errno);
    else if (S_ISDIR(source.st_mode))
        ok = Fail(reason, EISDIR);
    else if (!S_ISREG(source.st_mode))
        ok = Fail(reason, "not a regular file");
    return ok ? in.Release() : -1;
}

// A fresh temporary name beside a place, in the same folder.
Place TemporaryBeside(const Place& to) {
    if (to.dir != AT_FDCWD) return {to.dir, NewTemporaryName()};
    const std::string name = NewTemporaryName();
    if (to.name.find(kPathSeparator) == std::string::npos) return {AT_FDCWD, name};
    return {AT_FDCWD, std::string(ParentFolder(to.name)) + kPathSeparator + name};
}

// Writes a copy of the open source under a fresh temporary name beside `to`; returns the place
// (its name empty with errno set on failure).
Place WriteTemporaryCopy(int in, const struct stat& source, const Place& to,
                         const struct stat* folder = nullptr, bool bitsRight = false) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        Place temp = TemporaryBeside(to);
        Descriptor out(openat(temp.dir, temp.c(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              bitsRight ? source.st_mode & 0777 : 0600));
        if (out.get() < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        if (!CopyData(in, out.get(), source) || !CarryOver(out.get(), source, bitsRight, folder) ||
            !out.CloseChecked()) {
            const int err = errno;
            unlinkat(temp.dir, temp.c(), 0);
            errno = err;
            return {};
        }
        return temp;
    }
    errno = EEXIST;
    return {};
}

}  // namespace

struct OldDataDeleter::Queue {
    // The most files waiting at a time: each holds a folder descriptor.
    static constexpr size_t kMostWaiting = 64;
    // Freeing a file's blocks mostly waits (for the journal, for the disk), and the waits of
    // several deletions overlap: a few threads delete side by side, started as files wait.
    static constexpr size_t kMostThreads = 4;

    std::mutex mutex;
    std::condition_variable filesWaiting;
    std::deque<std::pair<int, std::string>> files;  // a folder (AT_FDCWD: none) and a name
    bool finishing = false;
    size_t idle = 0;  // threads waiting for a file
    std::vector<std::thread> threads;

    void Work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (files.empty() && !finishing) {
                ++idle;
                filesWaiting.wait(lock, [&] { return finishing || !files.empty(); });
                --idle;
            }
            if (files.empty()) return;
            const auto [folder, name] = std::move(files.front());
            files.pop_front();
            lock.unlock();
            unlinkat(folder, name.c_str(), 0);
            if (folder >= 0) close(folder);
            lock.lock();
        }
    }

    // Takes the file for deletion; false when it must be deleted at once by the caller.
    bool Take(int folder, const std::string& name) {
        std::unique_lock<std::mutex> lock(mutex);
        if (finishing || files.size() >= kMostWaiting) return false;
        if (idle == 0 && threads.size() < kMostThreads) {
            try {
                threads.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                if (threads.empty()) return false;
            }
        }
        int kept = AT_FDCWD;
        if (folder != AT_FDCWD && (kept = fcntl(folder, F_DUPFD_CLOEXEC, 0)) < 0) return false;
        files.emplace_back(kept, name);
        const bool wake = idle > 0;
        lock.unlock();
        if (wake) filesWaiting.notify_one();
        return true;
    }
};

OldDataDeleter::OldDataDeleter() : m_queue(std::make_unique<Queue>()) {}

OldDataDeleter::~OldDataDeleter() {
    Finish();
}

void OldDataDeleter::Finish() {
    {
        const std::lock_guard<std::mutex> lock(m_queue->mutex);
        if (m_queue->finishing) return;
        m_queue->finishing = true;
    }
    m_queue->filesWaiting.notify_all();
    for (std::thread& thread : m_queue->threads) thread.join();
}

namespace {

// Writes a copy of the open source beside `to`, then puts it in the place of whatever `to`
// holds: the old file stays whole until the new one is. Where the file system can, the two
// names are exchanged and the temporary name, now the old file's, is deleted: ext4 writes a
// file's data out before a rename over an existing name returns (a wait per file), not for an
// exchange. A system crash soon after an exchange may leave the new file shorter than its
// source, which the next collection finds and copies again; a run killed between the exchange
// and the deletion leaves the old file under the temporary name, which a later collection
// deletes as a stale temporary file. Elsewhere the copy is renamed over the old file.
// With a deleter, the old file is handed to it, unless a folder took its place meanwhile.
// `folder`, `bitsRight`: as for CarryOver.
bool ReplaceWithCopy(int in, const struct stat& source, const Place& to, std::string* reason,
                     const struct stat* folder = nullptr, OldDataDeleter* deleter = nullptr,
                     bool bitsRight = false) {
    const Place temp = WriteTemporaryCopy(in, source, to, folder, bitsRight);
    if (temp.name.empty()) return Fail(reason, errno);
#ifdef RENAME_EXCHANGE
    if (renameat2(temp.dir, temp.c(), to.dir, to.c(), RENAME_EXCHANGE) == 0) {
        if (deleter) {
            struct stat old {};
            if (fstatat(temp.dir, temp.c(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISDIR(old.st_mode) && deleter->queue().Take(temp.dir, temp.name))
                return true;
        }
        if (unlinkat(temp.dir, temp.c(), 0) == 0 || errno != EISDIR) return true;
        // A folder took the old file's place meanwhile: it gets its name back (a rename would
        // have refused to replace it).
        (void)renameat2(temp.dir, temp.c(), to.dir, to.c(), RENAME_EXCHANGE);
        unlinkat(temp.dir, temp.c(), 0);
        return Fail(reason, EISDIR);
    }
    // Refused (no exchange on this file system, or the old file went meanwhile): the rename
    // does it, or gives the reason.
#endif
    if (renameat(temp.dir, temp.c(), to.dir, to.c()) != 0) {
        const int err = errno;
        unlinkat(temp.dir, temp.c(), 0);
        return Fail(reason, err);
    }
    return true;
}

// Renames without replacing anything at `to`; false with errno EEXIST when something is there.
bool RenameNoReplace(const Place& from, const Place& to) {
    if (renameat2(from.dir, from.c(), to.dir, to.c(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system does not know the flag: a hard link fails on an existing name too.
    if (linkat(from.dir, from.c(), to.dir, to.c(), 0) == 0) {
        unlinkat(from.dir, from.c(), 0);
        return true;
    }
    if (errno == EEXIST) return false;
    struct stat st {};
    if (fstatat(to.dir, to.c(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(from.dir, from.c(), to.dir, to.c()) == 0;
}

bool IsReadOnly(const struct stat& st) {
    return (st.st_mode & S_IWUSR) == 0;
}

// Copies a symbolic link as a link: its target text, never what it leads to, under a temporary
// name beside `to` that then takes the name (replacing what is there, or only where nothing is).
// The link keeps its own time where the system lets links have one.
bool CopyLink(const Place& from, const struct stat& source, const Place& to, bool replace,
              std::string* reason) {
    std::string text(static_cast<size_t>(source.st_size) + 1, '\0');
    for (;;) {
        const ssize_t n = readlinkat(from.dir, from.c(), text.data(), text.size());
        if (n < 0) return Fail(reason, errno);
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const Place temp = TemporaryBeside(to);
        if (symlinkat(text.c_str(), temp.dir, temp.c()) != 0) {
            if (errno == EEXIST) continue;
            return Fail(reason, errno);
        }
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        const bool ok = utimensat(temp.dir, temp.c(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
                        (replace ? renameat(temp.dir, temp.c(), to.dir, to.c()) == 0
                                 : RenameNoReplace(temp, to));
        if (ok) return true;
        const int err = errno;
        unlinkat(temp.dir, temp.c(), 0);
        return Fail(reason, err);
    }
    return Fail(reason, EEXIST);
}

}  // namespace

bool FileCopy(const std::string& spelledFrom, const std::string& spelledTo, std::string* reason,
              std::string_view root, OldDataDeleter* deleter) {
    const Place from = posix::SourceReach(spelledFrom);
    ConfinedPath confined;
    if (!confined.Open(spelledTo, root, reason)) return false;
    const Place& to = confined.place();
    struct stat source {};
    Descriptor in(OpenSource(from, source, reason, true));
    if (in.get() == kSourceIsLink) {
        in.Release();
        if (fstatat(from.dir, from.c(), &source, AT_SYMLINK_NOFOLLOW) != 0)
            return Fail(reason, errno);
        if (!S_ISLNK(source.st_mode)) return Fail(reason, ELOOP);
        struct stat target {};
        if (fstatat(to.dir, to.c(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(target.st_mode)) return Fail(reason, EISDIR);
            if (S_ISREG(target.st_mode) && IsReadOnly(target))
                return Fail(reason, "the target file is read-only");
        }
        return CopyLink(from, source, to, true, reason);
    }
    if (in.get() < 0) return false;

    // A new file is written in place: created with the source's permission bits when the
    // umask leaves them whole and they let the owner write, so that nothing needs correcting
    // afterwards. A read-only source's copy is written with owner write permission and made
    // read-only once it is complete: a torn read-only copy would refuse to be replaced.
    const auto bits = static_cast<mode_t>(source.st_mode & 07777);
    const int mask = ProcessUmask();
    const bool bitsRight = mask >= 0 && (bits & ~0777u) == 0 && (bits & S_IWUSR) != 0 &&
                           (bits & static_cast<mode_t>(mask)) == 0;
    {
        Descriptor out(openat(to.dir, to.c(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              bitsRight ? bits : 0600));
        if (out.get() >= 0) {
            if (CopyData(in.get(), out.get(), source) &&
                CarryOver(out.get(), source, bitsRight, confined.folderStatus()) &&
                out.CloseChecked())
                return true;
            const int err = errno;
            unlinkat(to.dir, to.c(), 0);
            return Fail(reason, err);
        }
        if (errno != EEXIST) return Fail(reason, errno);
    }

    // Something is there: a file to replace, or what must not be replaced.
    struct stat target {};
    if (fstatat(to.dir, to.c(), &target, AT_SYMLINK_NOFOLLOW) != 0) return Fail(reason, errno);
    if (S_ISLNK(target.st_mode) && fstatat(to.dir, to.c(), &target, 0) != 0)
        target.st_mode = S_IFLNK | S_IWUSR;  // a link that leads nowhere is replaced
    if (S_ISDIR(target.st_mode)) return Fail(reason, EISDIR);
    if (IsReadOnly(target)) return Fail(reason, "the target file is read-only");
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
        return Fail(reason, "source and target are the same file");

    return ReplaceWithCopy(in.get(), source, to, reason, confined.folderStatus(), deleter,
                           bitsRight);
}

namespace {

bool Earlier(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The move of a file onto an older file of the same name.
bool ReplaceByMove(const Place& from, const Place& to, std::string* reason) {
    struct stat source {};
    if (fstatat(from.dir, from.c(), &source, AT_SYMLINK_NOFOLLOW) != 0) return Fail(reason, errno);
    if (!S_ISREG(source.st_mode) && !S_ISLNK(source.st_mode))
        return Fail(reason, S_ISDIR(source.st_mode) ? EISDIR : EINVAL);
    struct stat target {};
    if (fstatat(to.dir, to.c(), &target, AT_SYMLINK_NOFOLLOW) != 0) return Fail(reason, errno);
    if (S_ISDIR(target.st_mode)) return Fail(reason, EISDIR);
    if (!S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) return Fail(reason, EEXIST);
    if (S_ISREG(target.st_mode) && IsReadOnly(target))
        return Fail(reason, "the target file is read-only");
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
        return Fail(reason, "source and target are the same file");
    if (!Earlier(target.st_mtim, source.st_mtim))
        return Fail(reason, "the target file is not older");
    if (renameat(from.dir, from.c(), to.dir, to.c()) == 0) return true;
    if (errno != EXDEV) return Fail(reason, errno);

    // Another file system: the copy takes the old file's place, then the source goes.
    if (S_ISLNK(source.st_mode)) {
        if (!CopyLink(from, source, to, true, reason)) return false;
        if (unlinkat(from.dir, from.c(), 0) != 0) return Fail(reason, errno);
        return true;
    }
    Descriptor in(OpenSource(from, source, reason));
    if (in.get() < 0) return false;
    if (!ReplaceWithCopy(in.get(), source, to, reason)) return false;
    if (unlinkat(from.dir, from.c(), 0) != 0) return Fail(reason, errno);
    return true;
}

}  // namespace

bool FileMove(const std::string& spelledFrom, const std::string& spelledTo, std::string* reason,
              bool replaceOlder, std::string_view root) {
    const Place from = posix::SourceReach(spelledFrom);
    ConfinedPath confined;
    if (!confined.Open(spelledTo, root, reason)) return false;
    const Place& to = confined.place();
    if (RenameNoReplace(from, to)) return true;
    if (errno == EEXIST && replaceOlder) return ReplaceByMove(from, to, reason);
    if (errno != EXDEV) return Fail(reason, errno);

    // Another file system: copy under a temporary name, give it its name, then delete the source.
    struct stat st {};
    if (fstatat(to.dir, to.c(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return replaceOlder ? ReplaceByMove(from, to, reason) : Fail(reason, EEXIST);
    struct stat source {};
    if (fstatat(from.dir, from.c(), &source, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(source.st_mode)) {
        if (!CopyLink(from, source, to, false, reason)) return false;
        if (unlinkat(from.dir, from.c(), 0) != 0) {
            const int err = errno;
            unlinkat(to.dir, to.c(), 0);
            return Fail(reason, err);
        }
        return true;
    }
    Descriptor in(OpenSource(from, source, reason));
    if (in.get() < 0) return false;
    const Place temp = WriteTemporaryCopy(in.get(), source, to);
    if (temp.name.empty()) return Fail(reason, errno);
    if (!RenameNoReplace(temp, to)) {
        const int err = errno;
        unlinkat(temp.dir, temp.c(), 0);
        return Fail(reason, err);
    }
    if (unlinkat(from.dir, from.c(), 0) != 0) {
        const int err = errno;
        unlinkat(to.dir, to.c(), 0);
        return Fail(reason, err);
    }
    return true;
}

bool ClearFileAttributes(const std::string& spelled, std::string_view root) {
    ConfinedPath confined;
    if (!confined.Open(spelled, root, nullptr)) return false;
    const Place& place = confined.place();
    struct stat st {};
    if (fstatat(place.dir, place.c(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode) || !IsReadOnly(st)) return true;
    return fchmodat(place.dir, place.c(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FileDelete(const std::string& spelled, std::string* reason, std::string_view root) {
    ConfinedPath confined;
    if (!confined.Open(spelled, root, reason)) return false;
    if (unlinkat(confined.place().dir, confined.place().c(), 0) == 0) return true;
    return Fail(reason, errno);
}

bool ForceDirectories(const std::string& path, std::string* reason, std::string_view root) {
    const std::string folder = DropTrailingSeparator(path);
    if (!root.empty()) {
        const std::string base = DropTrailingSeparator(root);
        if (PathWithin(folder, base) && folder.size() > base.size() + 1) {
            // The root first, as any path (it may be missing itself); below it, by handles.
            if (!ForceDirectories(std::string(root), reason)) return false;
            return posix::ForceDirectoriesBelow(folder, root, reason);
        }
    }
    if (folder.empty()) return true;
    // Most folders are created with their parent present: try that first.
    if (mkdir(folder.c_str(), 0777) == 0) return true;
    struct stat st {};
    if (errno == EEXIST) {
        if (stat(folder.c_str(), &st) != 0) return Fail(reason, errno);
        return S_ISDIR(st.st_mode) || Fail(reason, ENOTDIR);
    }
    if (errno != ENOENT) return Fail(reason, errno);
    const std::string_view parent = ParentFolder(folder);
    if (parent.empty()) return Fail(reason, ENOENT);
    if (!ForceDirectories(std::string(parent), reason)) return false;
    if (mkdir(folder.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return Fail(reason, errno);
    if (stat(folder.c_str(), &st) != 0) return Fail(reason, errno);
    return S_ISDIR(st.st_mode) || Fail(reason, ENOTDIR);
}

bool RemoveDir(const std::string& spelled, std::string* reason, std::string_view root) {
    ConfinedPath confined;
    if (!confined.Open(spelled, root, reason)) return false;
    const Place& place = confined.place();
    // The kept chain ends at the folder that holds this one (nothing below it is kept); a kept
    // source folder may be this one.
    posix::ForgetSourceFolder();
    if (unlinkat(place.dir, place.c(), AT_REMOVEDIR) == 0) return true;
    const int err = errno;
    if (err != ENOTDIR) return Fail(reason, err);
    struct stat st {};
    if (fstatat(place.dir, place.c(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return Fail(reason, err);
    if (fstatat(place.dir, place.c(), &st, 0) != 0 || !S_ISDIR(st.st_mode))
        return Fail(reason, err);
    return unlinkat(place.dir, place.c(), 0) == 0 || Fail(reason, errno);
}

bool CopyFolderAttributes(const std::string& from, const std::string& to) {
    struct stat source {};
    if (stat(from.c_str(), &source) != 0 || !S_ISDIR(source.st_mode)) return false;
    struct stat target {};
    if (stat(to.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
    bool ok = true;
    if (EffectiveUser() == 0 && (target.st_uid != source.st_uid || target.st_gid != source.st_gid))
        (void)!chown(to.c_str(), source.st_uid, source.st_gid);  // as a file's copy does
    if ((target.st_mode & 07777) != (source.st_mode & 07777))
        ok = chmod(to.c_str(), source.st_mode & 07777) == 0;
    if (target.st_mtim.tv_sec == source.st_mtim.tv_sec &&
        target.st_mtim.tv_nsec == source.st_mtim.tv_nsec)
        return ok;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    return utimensat(AT_FDCWD, to.c_str(), times, 0) == 0 && ok;
}

namespace {

#ifdef __linux__
constexpr long kFatMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
#endif

std::int64_t GranularityOfType(const std::string& folder) {
#ifdef __linux__
    struct statfs fs {};
    if (statfs(folder.empty() ? "/" : folder.c_str(), &fs) != 0) return 0;
    if (static_cast<long>(fs.f_type) == kFatMagic) return 2000;
    if (static_cast<long>(fs.f_type) == kExfatMagic) return 10;
#else
    (void)folder;
#endif
    return 0;
}

}  // namespace

std::int64_t TimeGranularityMs(const std::string& folder, bool probe) {
    if (!probe) return GranularityOfType(folder);
    const std::string root = folder.empty() ? "/" : folder;
    struct stat before {};
    if (stat(root.c_str(), &before) != 0 || !S_ISDIR(before.st_mode)) return 0;
    const std::string name = JoinPath(folder, NewTemporaryName());
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return GranularityOfType(folder);
    // An odd second and a fraction with nine digits: what comes back shows what is kept.
    constexpr struct timespec kProbe = {1234567891, 987654321};
    const struct timespec times[2] = {kProbe, kProbe};
    struct stat kept {};
    const bool probed = futimens(fd, times) == 0 && fstat(fd, &kept) == 0;
    close(fd);
    unlink(name.c_str());
    // The probe came and went in the folder: its time is put back.
    const struct timespec folderTimes[2] = {before.st_atim, before.st_mtim};
    utimensat(AT_FDCWD, root.c_str(), folderTimes, 0);
    if (!probed) return GranularityOfType(folder);
    const std::int64_t difference =
        (static_cast<std::int64_t>(kProbe.tv_sec) - kept.st_mtim.tv_sec) * 1000000000 +
        (kProbe.tv_nsec - kept.st_mtim.tv_nsec);
    if (difference > -1000000 && difference < 1000000) return 0;
    if (kept.st_mtim.tv_nsec == 0) return kept.st_mtim.tv_sec % 2 == 0 ? 2000 : 1000;
    if (kept.st_mtim.tv_nsec % 100000000 == 0) return 100;
    if (kept.st_mtim.tv_nsec % 10000000 == 0) return 10;
    return 0;
}

bool ProcessRunning(unsigned long id) {
    if (id == 0 || id > static_cast<unsigned long>(INT32_MAX)) return false;
    if (kill(static_cast<pid_t>(id), 0) != 0 && errno != EPERM) return false;
    // A killed process stays a zombie until its parent collects it, and a run started right
    // after the kill must not take its temporary files for work in hand. The state follows the
    // last ')' of /proc/ID/stat (the program's name may hold one); without /proc it counts as
    // running.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%lu/stat", id);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    char stat[512];
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0) return true;
    const std::string_view text(stat, static_cast<size_t>(n));
    const size_t end = text.rfind(')');
    if (end == std::string_view::npos || end + 2 >= text.size()) return true;
    const char state = text[end + 2];
    return state != 'Z' && state != 'X';
}

unsigned long CurrentProcessId() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace corvane::platform
