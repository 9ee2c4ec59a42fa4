#include "platform/confined_path_posix.h"

#include <algorithm>
#include <vector>

#include "platform/fileops.h"
#include "platform/paths.h"

namespace corvane::platform {

using posix::Descriptor;
using posix::Fail;
using posix::Place;

namespace {

constexpr const char* kLinkInTheWay = "a link in the target folder is in the way";

// Opens the folder `name` of an open folder without following a link; -1 with the reason.
int OpenSubFolder(int parent, const std::string& name, std::string* reason) {
    const int fd = openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    const int err = errno;
    struct stat st {};
    if ((err == ENOTDIR || err == ELOOP) &&
        fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        Fail(reason, kLinkInTheWay);
    else
        Fail(reason, err);
    return -1;
}

// The folders that the last operation of this thread opened below its root, kept while a
// ReuseFolderHandles object lives: a chain from the root down, one level per folder. Levels near
// the root, every 16th level and the deepest one keep their handles; a level between them is
// reopened from the nearest kept one above it when the walk comes back to it.
struct FolderChain {
    struct Level {
        size_t end;  // the level's path is folder.substr(0, end)
        int fd;      // -1 when not kept
    };
    static constexpr size_t kKeptNearRoot = 16;
    static constexpr size_t kKeptEvery = 16;

    int users = 0;
    std::string root;           // as the operations give it, without a trailing separator
    std::string folder;         // the deepest level's path below the root, '/'-joined names
    std::vector<Level> levels;  // levels[0] is the root itself
    struct stat deepest {};     // the deepest level's status, when `deepestKnown`
    bool deepestKnown = false;

    static bool Kept(size_t level) { return level < kKeptNearRoot || level % kKeptEvery == 0; }
    void TruncateTo(size_t count) {
        if (levels.size() > count) deepestKnown = false;
        while (levels.size() > count) {
            if (levels.back().fd >= 0) close(levels.back().fd);
            levels.pop_back();
        }
        folder.resize(levels.empty() ? 0 : levels.back().end);
        // The deepest level must hold its handle: reopened by the caller when it does not.
    }
    void Clear() {
        TruncateTo(0);
        root.clear();
    }
};

thread_local FolderChain t_chain;

// The source folder last read from while a ReuseFolderHandles object lives.
struct SourceFolder {
    std::string path;
    Descriptor fd;
};
thread_local SourceFolder t_source;

}  // namespace

ReuseFolderHandles::ReuseFolderHandles() {
    ++t_chain.users;
}

ReuseFolderHandles::~ReuseFolderHandles() {
    if (--t_chain.users > 0) return;
    t_chain.Clear();
    t_source.path.clear();
    t_source.fd.Reset(-1);
}

namespace {

// Splits the part of a path below the root into its folder ('/'-joined names, without empty
// names and ".") and its last name; false for "..".
bool SplitBelowRoot(std::string_view rest, std::string& folder, std::string_view& leaf) {
    folder.clear();
    for (size_t cut; (cut = rest.find(kPathSeparator)) != std::string_view::npos;) {
        const std::string_view name = rest.substr(0, cut);
        rest.remove_prefix(cut + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") return false;
        if (!folder.empty()) folder += '/';
        folder += name;
    }
    leaf = rest;
    return true;
}

// The kept chain made to reach `folder` below `root` (with `create`, folders missing on the way
// are made); the descriptor of its deepest level, or -1 with the reason. The chain's `deepest`
// holds that folder's status afterwards.
int ReachThroughChain(const std::string& root, const std::string& folder, std::string* reason,
                      bool create = false) {
    FolderChain& chain = t_chain;
    if (chain.root != root || chain.levels.empty()) {
        chain.Clear();
        const int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            Fail(reason, errno);
            return -1;
        }
        chain.root = root;
        chain.levels.push_back({0, fd});
    } else if (chain.levels.back().fd >= 0) {
        // A folder removed behind the job's back (no links left) is opened afresh.
        chain.deepestKnown = fstat(chain.levels.back().fd, &chain.deepest) == 0;
        if (!chain.deepestKnown || chain.deepest.st_nlink == 0) {
            chain.Clear();
            return ReachThroughChain(root, folder, reason, create);
        }
    }
    // The levels that the kept chain shares with the folder wanted.
    size_t common = 0;
    const size_t limit = std::min(folder.size(), chain.folder.size());
    while (common < limit && folder[common] == chain.folder[common]) ++common;
    size_t shared = chain.levels.size();
    while (shared > 1) {
        const size_t end = chain.levels[shared - 1].end;
        if (end <= common && (end == folder.size() || folder[end] == '/') &&
            chain.levels[shared - 1].fd >= 0)
            break;
        --shared;
    }
    chain.TruncateTo(shared);
    // Down from there, one name at a time, never through a link.
    size_t at = chain.folder.size();
    while (at < folder.size()) {
        if (folder[at] == '/') ++at;
        const size_t cut = std::min(folder.find('/', at), folder.size());
        const std::string name = folder.substr(at, cut - at);
        if (create && mkdirat(chain.levels.back().fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            Fail(reason, errno);
            return -1;
        }
        const int next = OpenSubFolder(chain.levels.back().fd, name, reason);
        if (next < 0) return -1;
        FolderChain::Level& above = chain.levels.back();
        if (!FolderChain::Kept(chain.levels.size() - 1) && above.fd >= 0) {
            close(above.fd);
            above.fd = -1;
        }
        chain.levels.push_back({cut, next});
        chain.deepestKnown = false;
        chain.folder.assign(folder, 0, cut);
        at = cut;
    }
    if (!chain.deepestKnown)
        chain.deepestKnown = fstat(chain.levels.back().fd, &chain.deepest) == 0;
    return chain.levels.back().fd;
}

}  // namespace

namespace posix {

bool ConfinedPath::Open(const std::string& spelled, std::string_view root, std::string* reason) {
    m_place = {AT_FDCWD, spelled};
    m_folderKnown = false;
    if (root.empty()) return true;
    const std::string base = DropTrailingSeparator(root);
    const std::string path = DropTrailingSeparator(spelled);
    if (!PathWithin(path, base) || path.size() <= base.size() + 1) return true;
    std::string_view rest = std::string_view(path).substr(base.size() + 1);
    if (t_chain.users > 0) {
        std::string folder;
        std::string_view leaf;
        if (!SplitBelowRoot(rest, folder, leaf) || leaf == "..") return Fail(reason, EINVAL);
        const int fd = ReachThroughChain(base, folder, reason);
        if (fd < 0) return false;
        m_place = {fd, std::string(leaf.empty() ? "." : leaf)};
        m_folderKnown = t_chain.deepestKnown;
        if (m_folderKnown) m_folderStatus = t_chain.deepest;
        return true;
    }
    Descriptor folder(open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return Fail(reason, errno);
    for (size_t cut; (cut = rest.find(kPathSeparator)) != std::string_view::npos;) {
        const std::string name(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") return Fail(reason, EINVAL);
        const int next = OpenSubFolder(folder.get(), name, reason);
        if (next < 0) return false;
        folder.Reset(next);
    }
    if (rest == "..") return Fail(reason, EINVAL);
    m_place = {folder.get(), std::string(rest.empty() ? "." : rest)};
    m_folder.Reset(folder.Release());
    return true;
}

// A source file as the operations read it: while a ReuseFolderHandles object lives, its name in
// the open source folder that the last file came from when this one lies in the same folder
// (its folder is opened by path once, links followed as the path would follow them), so that a
// deep folder's path is not resolved again for every file.
Place SourceReach(const std::string& from) {
    if (t_chain.users == 0) return {AT_FDCWD, from};
    const size_t cut = from.rfind(kPathSeparator);
    if (cut == std::string::npos || cut == 0 || cut + 1 >= from.size()) return {AT_FDCWD, from};
    const std::string_view folder(from.data(), cut);
    SourceFolder& source = t_source;
    if (source.fd.get() < 0 || source.path != folder) {
        source.path.clear();
        source.fd.Reset(open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (source.fd.get() < 0) return {AT_FDCWD, from};
        source.path.assign(folder);
    }
    return {source.fd.get(), from.substr(cut + 1)};
}

void ForgetSourceFolder() {
    t_source.path.clear();
    t_source.fd.Reset(-1);
}

bool ForceDirectoriesBelow(const std::string& path, std::string_view root, std::string* reason) {
    const std::string base = DropTrailingSeparator(root);
    if (t_chain.users > 0) {
        // Every name of the path is a folder here: a separator after the last one says so.
        const std::string below = path.substr(base.size() + 1) + kPathSeparator;
        std::string folder;
        std::string_view leaf;
        if (!SplitBelowRoot(below, folder, leaf)) return Fail(reason, EINVAL);
        return ReachThroughChain(base, folder, reason, true) >= 0;
    }
    Descriptor folder(open(std::string(root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return Fail(reason, errno);
    std::string_view rest = std::string_view(path).substr(base.size() + 1);
    while (!rest.empty()) {
        const size_t cut = rest.find(kPathSeparator);
        const std::string name(rest.substr(0, cut));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") return Fail(reason, EINVAL);
        if (mkdirat(folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
            return Fail(reason, errno);
        const int next = OpenSubFolder(folder.get(), name, reason);
        if (next < 0) return false;
        folder.Reset(next);
    }
    return true;
}

}  // namespace posix
}  // namespace corvane::platform
