#include "platform/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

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

// Classifies an entry that is a link, or whose type the folder did not tell: what stat (links
// followed) finds; a link that leads nowhere is a file of the link's own size and time. False
// when the entry has vanished.
bool Classify(int dirfd, const char* name, bool knownLink, DirEntry& entry) {
    struct stat st {};
    if (!knownLink) {
        if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return false;
            entry.kind = EntryKind::File;  // state unknown: its copy fails and is reported
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            Take(st, entry);
            return true;
        }
    }
    entry.link = true;
    if (fstatat(dirfd, name, &st, 0) == 0) {
        Take(st, entry);
        return true;
    }
    if (errno == ENOENT || errno == ELOOP) {
        if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (!S_ISLNK(st.st_mode)) return false;
        entry.kind = EntryKind::File;
        entry.stamp = StampOf(st);
        return true;
    }
    // Unknown state (a folder readable but not searchable): a file of unknown stamp, whose
    // copy then fails and is reported.
    entry.kind = EntryKind::File;
    return true;
}

}  // namespace

// The entries of a folder, read in blocks straight from the kernel on Linux (no DIR stream:
// fdopendir costs two fcntl calls and a 32 KiB allocation per folder), through readdir
// elsewhere.
struct FolderReader::Impl {
    int fd = -1;
    FolderId id;
    bool complete = false;
#ifdef __linux__
    std::unique_ptr<char[]> buffer;
    size_t filled = 0;
    size_t offset = 0;
    bool atEnd = false;
#else
    DIR* dir = nullptr;
#endif

    void Attach(int descriptor) {
        fd = descriptor;
        if (fd < 0) return;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
            close(fd);
            fd = -1;
            return;
        }
        id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
#ifndef __linux__
        dir = fdopendir(fd);
        if (!dir) {
            close(fd);
            fd = -1;
        }
#endif
    }
    ~Impl() {
#ifdef __linux__
        if (fd >= 0) close(fd);
#else
        if (dir) closedir(dir);  // closes fd too
#endif
    }

    // The next raw entry: its name and type (DT_...); false at the end or on an error.
    bool Raw(const char*& name, unsigned char& type) {
#ifdef __linux__
        static constexpr size_t kBuffer = 32 * 1024;
        if (offset >= filled) {
            if (atEnd || fd < 0) return false;
            if (!buffer) buffer = std::make_unique<char[]>(kBuffer);
            const ssize_t n = getdents64(fd, buffer.get(), kBuffer);
            if (n <= 0) {
                atEnd = true;
                complete = n == 0;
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
            return false;
        }
        name = d->d_name;
        type = d->d_type;
        return true;
#endif
    }
};

FolderReader::FolderReader(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    m_impl->Attach(
        open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
}

FolderReader::FolderReader(const FolderReader& parent, std::string_view name, const std::string&)
    : m_impl(std::make_unique<Impl>()) {
    if (parent.m_impl->fd < 0) return;
    m_impl->Attach(openat(parent.m_impl->fd, std::string(name).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
}

FolderReader::~FolderReader() = default;

bool FolderReader::ok() const {
    return m_impl->fd >= 0;
}

FolderId FolderReader::id() const {
    return m_impl->id;
}

bool FolderReader::complete() const {
    return m_impl->complete;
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
                        if (!Classify(m_impl->fd, name, false, entry)) continue;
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
                if (!Classify(m_impl->fd, name, type == DT_LNK, entry)) continue;
                return true;
        }
    }
}

bool LookupFile(const std::string& path, FileStamp& stamp) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        stamp = StampOf(st);
        return true;
    }
    if (errno != ENOENT && errno != ELOOP) return false;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    stamp = StampOf(st);
    return true;
}

bool NothingBelow(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
}

}  // namespace corvane::platform
