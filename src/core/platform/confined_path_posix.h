#pragma once
// The POSIX file operations' way to their files: a descriptor that closes itself, a file named in
// an open folder, and the target paths of a job reached through folders opened from the job's
// root down, none of them entered through a link (kept per thread while a ReuseFolderHandles
// object lives). Used by fileops_posix.cpp only.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/error.h"

namespace corvane::platform::posix {

inline bool Fail(std::string* reason, int code) {
    if (reason) *reason = SystemErrorText(code);
    return false;
}

inline bool Fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int Release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd) {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }
    // Closes now and reports the result: a deferred write error shows here on some systems.
    bool CloseChecked() {
        const int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

// A file as the operations reach it: a name in an open folder, or (folder AT_FDCWD) the path as
// it is spelled. Every call goes through the *at() form with the folder's descriptor, so that
// the folder is the very one that was opened, whatever is swapped in for it later.
struct Place {
    int dir = AT_FDCWD;
    std::string name;
    const char* c() const { return name.c_str(); }
};

// A path below a job's root folder as the operations reach it: the folder that holds it is
// opened from the root down, each folder below the root without following a link, and the
// operations name the file in that open folder (the *at() calls). A link swapped in for one of
// those folders later changes nothing. The root itself is opened as any path is: links in the
// user's own folder path are followed. Without a root, for the root itself, or for a path
// outside it, the path stays as it is spelled. While a ReuseFolderHandles object lives, the
// folders come from the thread's kept chain.
class ConfinedPath {
public:
    bool Open(const std::string& spelled, std::string_view root, std::string* reason);
    const Place& place() const { return m_place; }
    // The status of the folder that holds the file, where the way there gave it for free.
    const struct stat* folderStatus() const { return m_folderKnown ? &m_folderStatus : nullptr; }

private:
    Descriptor m_folder;
    Place m_place;
    struct stat m_folderStatus {};
    bool m_folderKnown = false;
};

// A source file as the operations read it (see the definition).
Place SourceReach(const std::string& from);
// Lets go of the source folder that SourceReach keeps open, before that folder is removed.
void ForgetSourceFolder();
// Creates the folders from `root` down to `path` through handles, none of them entered through
// a link.
bool ForceDirectoriesBelow(const std::string& path, std::string_view root, std::string* reason);

}  // namespace corvane::platform::posix
