#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/walk.h"

namespace corvane::platform {
namespace {

std::int64_t MillisecondsOf(const struct timespec& t) {
    // tv_nsec is never negative, so this rounds towards the past also before 1970.
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

FileStamp StampOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_size), MillisecondsOf(st.st_mtim)};
}

void Take(const struct stat& st, DirEntry& entry) {
    if (S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::File;
        entry.stamp = StampOf(st);
    } else if (S_ISDIR(st.st_mode)) {
        entry.kind = EntryKind::Folder;
    } else {
        entry.kind = EntryKind::Other;
    }
}

// Classifies an entry whose type the folder did not tell, or a link. A link is an item of its
// own, never followed: a file-like entry with the link's own size (the length of its target
// text) and time, marked as a link, whether it leads to a file, a folder or nowhere. False when
// the entry has vanished.
bool Classify(int dirfd, const char* name, DirEntry& entry) {
    struct stat st {};
    if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return false;
        entry.kind = EntryKind::File;  // state unknown: its copy fails and is reported
        return true;
    }
    if (!S_ISLNK(st.st_mode)) {
        Take(st, entry);
        return true;
    }
    entry.link = true;
    entry.kind = EntryKind::File;
    entry.stamp = StampOf(st);
    entry.stamp.link = true;
    return true;
}

}  // namespace

// A folder read to its end keeps its descriptor only in the first levels of a walk and then
// every so many levels: its sub-folders are opened through the nearest folder above that kept
// one. A walk of any depth holds a few dozen descriptors.
constexpr int kLevelsKeptOpen = 16;
constexpr int kLevelsBetweenKept = 64;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

#ifdef __linux__
// The block buffer of the folder this thread read to its end last, for the next folder.
thread_local std::unique_ptr<char[]> t_spareBuffer;
#endif

// The entries of a folder, read in blocks straight from the kernel on Linux (no DIR stream:
// fdopendir costs two fcntl calls and a 32 KiB allocation per folder), through readdir
// elsewhere.
struct FolderReader::Impl {
    int fd = -1;
    bool opened = false;
    FolderId id;
    FolderAttributes attributes;
    bool complete = false;
    int error = 0;
    // Where the folder was opened from, for opening its sub-folders once its own descriptor has
    // gone.
    const Impl* parent = nullptr;
    std::string name;
    int depth = 0;
#ifdef __linux__
    std::unique_ptr<char[]> buffer;
    size_t filled = 0;
    size_t offset = 0;
    bool atEnd = false;
#else
    DIR* dir = nullptr;
#endif

    void Attach(int descriptor) {
        if (descriptor < 0) {
            error = errno;
            return;
        }
        fd = descriptor;
        struct stat st {};
        const bool statted = fstat(fd, &st) == 0;
        if (!statted || !S_ISDIR(st.st_mode)) {
            error = statted ? ENOTDIR : errno;
            close(fd);
            fd = -1;
            return;
        }
        id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        attributes.known = true;
        attributes.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
        attributes.owner = static_cast<std::uint32_t>(st.st_uid);
        attributes.group = static_cast<std::uint32_t>(st.st_gid);
        attributes.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        attributes.nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
#ifndef __linux__
        dir = fdopendir(fd);
        if (!dir) {
            error = errno;
            close(fd);
            fd = -1;
            return;
        }
#endif
        opened = true;
    }
    ~Impl() {
#ifdef __linux__
        if (fd >= 0) close(fd);
#else
        if (dir) closedir(dir);  // closes fd too
#endif
    }

    // A descriptor of this folder to open its entries by: its own, or (`owned`, for the caller
    // to close) one opened step by step from the nearest folder above that kept its own, each
    // step checked against the identity the walk met there. -1 with `err` set when that fails.
    int Base(bool& owned, int& err) const {
        owned = false;
        if (fd >= 0) return fd;
        std::vector<const Impl*> chain;
        const Impl* at = this;
        while (at && at->fd < 0) {
            chain.push_back(at);
            at = at->parent;
        }
        if (!at) {
            err = EBADF;
            return -1;
        }
        // One call with the names joined where they fit in a path; the identity at the end
        // shows that it is the same folder, whatever happened on the way.
        std::string relative;
        for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
            if (!relative.empty()) relative += '/';
            relative += (*step)->name;
        }
        if (relative.size() < 2048) {
#ifdef O_PATH
            const int next = openat(at->fd, relative.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
            const int next = openat(at->fd, relative.c_str(), kFolderFlags);
#endif
            if (next < 0) {
                err = errno;
                return -1;
            }
            struct stat st {};
            if (fstat(next, &st) != 0 || !(FolderId{static_cast<std::uint64_t>(st.st_dev),
                                                    static_cast<std::uint64_t>(st.st_ino)} == id)) {
                close(next);
                err = ESTALE;  // replaced while the walk was below it
                return -1;
            }
            owned = true;
            return next;
        }
        int base = at->fd;
        for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
#ifdef O_PATH
            const int next = openat(base, (*step)->name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
            const int next = openat(base, (*step)->name.c_str(), kFolderFlags);
#endif
            const int openError = errno;
            if (owned) close(base);
            if (next < 0) {
                err = openError;
                return -1;
            }
            struct stat st {};
            if (fstat(next, &st) != 0 ||
                !(FolderId{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)} == (*step)->id)) {
                close(next);
                err = ESTALE;  // replaced while the walk was below it
                return -1;
            }
            base = next;
            owned = true;
        }
        return base;
    }

    // The folder has been read to its end.
    void Finished() {
#ifdef __linux__
        if (!t_spareBuffer) t_spareBuffer = std::move(buffer);
        buffer.reset();
        if (depth >= kLevelsKeptOpen && depth % kLevelsBetweenKept != 0 && fd >= 0) {
            close(fd);
            fd = -1;
        }
#endif
    }

    // The next raw entry: its name and type (DT_...); false at the end or on an error.
    bool Raw(const char*& name, unsigned char& type) {
#ifdef __linux__
        static constexpr size_t kBuffer = 32 * 1024;
        if (offset >= filled) {
            if (atEnd || fd < 0) return false;
            if (!buffer) {
                // A walk reads one folder to its end before it opens the next: the buffer of the
                // last one serves again, uncleared.
                buffer = t_spareBuffer ? std::move(t_spareBuffer)
                                       : std::unique_ptr<char[]>(new char[kBuffer]);
            }
            const ssize_t n = getdents64(fd, buffer.get(), kBuffer);
            if (n <= 0) {
                atEnd = true;
                complete = n == 0;
                if (n < 0) error = errno;
                Finished();
                return false;
            }
            filled = static_cast<size_t>(n);
            offset = 0;
        }
        const auto* d = reinterpret_cast<const dirent64*>(buffer.get() + offset);
        offset += d->d_reclen;
        name = d->d_name;
        type = d->d_type;
        return true;
#else
        if (!dir) return false;
        errno = 0;
        const dirent* d = readdir(dir);
        if (!d) {
            complete = errno == 0;
            if (errno != 0) error = errno;
            return false;
        }
        name = d->d_name;
        type = d->d_type;
        return true;
#endif
    }
};

FolderReader::FolderReader(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    m_impl->Attach(open(path.empty() ? "/" : path.c_str(), kFolderFlags));
}

FolderReader::FolderReader(const FolderReader& parent, std::string_view name, const std::string&)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->parent = parent.m_impl.get();
    m_impl->name.assign(name);
    m_impl->depth = parent.m_impl->depth + 1;
    if (!parent.m_impl->opened) {
        m_impl->error = parent.m_impl->error;
        return;
    }
    bool owned = false;
    int err = 0;
    const int base = parent.m_impl->Base(owned, err);
    if (base < 0) {
        m_impl->error = err;
        return;
    }
    const int fd = openat(base, m_impl->name.c_str(), kFolderFlags);
    const int openError = errno;
    if (owned) close(base);
    errno = openError;
    m_impl->Attach(fd);
}

FolderReader::~FolderReader() = default;

bool FolderReader::ok() const {
    return m_impl->opened;
}

FolderId FolderReader::id() const {
    return m_impl->id;
}

FolderAttributes FolderReader::attributes() const {
    return m_impl->opened ? m_impl->attributes : FolderAttributes{};
}

bool FolderReader::complete() const {
    return m_impl->complete;
}

std::string FolderReader::failure() const {
    return m_impl->error ? SystemErrorText(m_impl->error) : std::string();
}

bool FolderReader::Next(DirEntry& entry) {
    const char* name = nullptr;
    unsigned char type = DT_UNKNOWN;
    for (;;) {
        if (!m_impl->Raw(name, type)) return false;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        entry.name.assign(name);
        entry.stamp = {};
        entry.link = false;
        switch (type) {
            case DT_DIR:
                entry.kind = EntryKind::Folder;
                return true;
            case DT_REG: {
                struct stat st {};
                if (fstatat(m_impl->fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                    if (!S_ISREG(st.st_mode)) {
                        // Replaced since it was listed: classify what is there now.
                        if (!Classify(m_impl->fd, name, entry)) continue;
                        return true;
                    }
                    entry.kind = EntryKind::File;
                    entry.stamp = StampOf(st);
                    return true;
                }
                if (errno == ENOENT) continue;
                entry.kind = EntryKind::File;
                return true;
            }
            case DT_FIFO:
            case DT_SOCK:
            case DT_CHR:
            case DT_BLK:
                entry.kind = EntryKind::Other;
                return true;
            default:  // DT_LNK, DT_UNKNOWN
                if (!Classify(m_impl->fd, name, entry)) continue;
                return true;
        }
    }
}

bool LookupFile(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return false;
    stamp = StampOf(st);
    stamp.link = S_ISLNK(st.st_mode);
    return true;
}

bool SameLinks(const std::string& a, const std::string& b) {
    std::string texts[2];
    const std::string* paths[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        std::string& text = texts[i];
        text.resize(256);
        for (;;) {
            const ssize_t n = readlink(paths[i]->c_str(), text.data(), text.size());
            if (n < 0) return false;
            if (static_cast<size_t>(n) < text.size()) {
                text.resize(static_cast<size_t>(n));
                break;
            }
            text.resize(text.size() * 2);
        }
    }
    return texts[0] == texts[1];
}

bool NothingBelow(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

}  // namespace corvane::platform
