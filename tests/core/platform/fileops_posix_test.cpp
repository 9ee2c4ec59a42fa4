// File operations where POSIX has cases of its own: links, other file systems, big files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fileops.h"
#include "platform/temporary.h"
#include "support/tempdir.h"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

std::string RandomBytes(size_t size) {
    std::mt19937_64 random(42);
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// A run started right after another was killed finds that run's process a zombie until its
// parent collects it: its temporary files are stale already, a living writer's are not.
TEST(FileOpsPosix, AZombieWriterNoLongerRuns) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[1]);
        char byte = 0;
        (void)!read(ready[0], &byte, 1);  // wait until the parent has looked
        _exit(0);
    }
    close(ready[0]);
    const auto id = static_cast<unsigned long>(child);
    char name[64];
    std::snprintf(name, sizeof name, ".corvane-%lu-00000000000000aa.tmp", id);
    EXPECT_TRUE(platform::ProcessRunning(id));
    EXPECT_FALSE(platform::IsStaleTemporaryName(name));

    close(ready[1]);  // the child exits and stays a zombie until waited for
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(platform::ProcessRunning(id));
    EXPECT_TRUE(platform::IsStaleTemporaryName(name));
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(platform::ProcessRunning(id));
}

TEST(FileOpsPosix, ABigFileArrivesWhole) {
    test::TempDir dir;
    const std::string bytes = RandomBytes(3 * 1024 * 1024 + 17);
    test::WriteFile(dir / "big", bytes);
    test::WriteFile(dir / "dst/big", "old");
    ASSERT_TRUE(FileCopy(dir / "big", dir / "copy"));
    ASSERT_TRUE(FileCopy(dir / "big", dir / "dst/big"));
    EXPECT_EQ(test::ReadFile(dir / "copy"), bytes);
    EXPECT_EQ(test::ReadFile(dir / "dst/big"), bytes);
}

// Run by root, as a system backup is, a new copy, a replacement and a folder keep their owners.
TEST(FileOpsPosix, RootCopiesKeepTheirOwners) {
    if (geteuid() != 0) GTEST_SKIP() << "owners can be given away by root alone";
    test::TempDir dir;
    test::WriteFile(dir / "src/f", "f");
    test::WriteFile(dir / "dst/replaced", "old");
    fs::create_directories(dir / "dst/src");
    ASSERT_EQ(chown((dir / "src/f").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((dir / "src").c_str(), 65534, 65534), 0);
    ASSERT_TRUE(FileCopy(dir / "src/f", dir / "dst/new"));
    ASSERT_TRUE(FileCopy(dir / "src/f", dir / "dst/replaced"));
    ASSERT_TRUE(CopyFolderAttributes(dir / "src", dir / "dst/src"));
    for (const char* name : {"dst/new", "dst/replaced", "dst/src"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << name;
        EXPECT_EQ(st.st_gid, 65534u) << name;
    }
}

TEST(FileOpsPosix, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
    test::TempDir dir;
    test::WriteFile(dir / "src", "new");
    test::WriteFile(dir / "elsewhere", "must stay");
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "link").c_str()), 0);
    ASSERT_TRUE(FileCopy(dir / "src", dir / "link"));
    EXPECT_EQ(test::ReadFile(dir / "elsewhere"), "must stay");
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(test::ReadFile(dir / "link"), "new");
}

TEST(FileOpsPosix, RemoveDirTakesAFolderLinkAsALink) {
    test::TempDir dir;
    test::WriteFile(dir / "real/keep", "x");
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(RemoveDir(dir / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_EQ(test::ReadFile(dir / "real/keep"), "x");
}

TEST(FileOpsPosix, MoveWorksAcrossFileSystems) {
    struct stat shm {};
    test::TempDir dir;
    struct stat tmp {};
    if (stat("/dev/shm", &shm) != 0 || stat(dir.path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system at /dev/shm";
    const std::string other = "/dev/shm/corvane-move-" + std::to_string(getpid());
    test::WriteFile(dir / "a", "across");
    chmod((dir / "a").c_str(), 0640);
    ASSERT_TRUE(FileMove(dir / "a", other));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(test::ReadFile(other), "across");
    struct stat st {};
    ASSERT_EQ(stat(other.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // And back onto an existing name: refused, nothing lost.
    test::WriteFile(dir / "b", "in the way");
    EXPECT_FALSE(FileMove(other, dir / "b"));
    EXPECT_EQ(test::ReadFile(other), "across");
    EXPECT_EQ(test::ReadFile(dir / "b"), "in the way");
    unlink(other.c_str());
}

// A link is copied and moved as a link: its text and its own time, never what it leads to, and
// only inside the root.
TEST(FileOpsPosix, ALinkIsCopiedAndMovedAsALink) {
    test::TempDir dir;
    const std::string root = dir / "target";
    test::WriteFile(dir / "outside/f", "precious");
    test::WriteFile(root + "/sub/file", "a file in the way");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "away").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 250000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "broken").c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    std::string reason;
    EXPECT_TRUE(FileCopy(dir / "away", root + "/sub/away", &reason, root)) << reason;
    EXPECT_TRUE(FileCopy(dir / "broken", root + "/sub/file", &reason, root)) << reason;
    EXPECT_EQ(fs::read_symlink(root + "/sub/away"), dir / "outside");
    EXPECT_EQ(fs::read_symlink(root + "/sub/file"), "nowhere");
    struct stat st {};
    ASSERT_EQ(lstat((root + "/sub/file").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 250000000);
    // Copied again over itself and over a link of another text.
    EXPECT_TRUE(FileCopy(dir / "broken", root + "/sub/away", &reason, root)) << reason;
    EXPECT_EQ(fs::read_symlink(root + "/sub/away"), "nowhere");

    // Moved: the link goes, what it led to stays.
    EXPECT_TRUE(FileMove(dir / "away", root + "/moved", &reason, false, root)) << reason;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "away")));
    EXPECT_EQ(fs::read_symlink(root + "/moved"), dir / "outside");
    EXPECT_EQ(test::ReadFile(dir / "outside/f"), "precious");

    // A link in the target's folders is still in the way.
    fs::remove_all(root + "/sub");
    fs::create_directory_symlink(dir / "outside", root + "/sub");
    EXPECT_FALSE(FileCopy(dir / "broken", root + "/sub/broken", &reason, root));
    EXPECT_EQ(reason, "a link in the target folder is in the way");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "outside/broken")));
}

// A folder of the target swapped for a link to elsewhere (between the collection and the work,
// or by another program): with the target as root, no operation goes through the link.
// Alike whether each operation opens its folders afresh or a job keeps them open between
// operations.
TEST(FileOpsPosix, NothingGoesThroughALinkBelowTheRoot) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "folder handles kept" : "folders opened afresh");
        std::optional<ReuseFolderHandles> handles;
        if (keep) handles.emplace();
        test::TempDir dir;
        const std::string root = dir / "target";
        test::WriteFile(dir / "source", "new");
        test::WriteFile(dir / "outside/f", "precious");
        test::WriteFile(dir / "outside/old", "old");
        test::WriteFile(root + "/sub/f", "old");
        // The folder is fine: the operations work through it.
        std::string reason;
        EXPECT_TRUE(FileCopy(dir / "source", root + "/sub/f", &reason, root)) << reason;
        EXPECT_TRUE(FileCopy(dir / "source", root + "/sub/g", &reason, root)) << reason;
        EXPECT_TRUE(ForceDirectories(root + "/sub/new/deeper", &reason, root)) << reason;
        EXPECT_TRUE(RemoveDir(root + "/sub/new/deeper", &reason, root)) << reason;
        EXPECT_TRUE(FileDelete(root + "/sub/g", &reason, root)) << reason;
        EXPECT_EQ(test::ReadFile(root + "/sub/f"), "new");

        fs::remove_all(root + "/sub");
        fs::create_directory_symlink(dir / "outside", root + "/sub");
        const std::string inTheWay = "a link in the target folder is in the way";
        reason.clear();
        EXPECT_FALSE(FileCopy(dir / "source", root + "/sub/f", &reason, root));
        EXPECT_EQ(reason, inTheWay);
        EXPECT_FALSE(FileCopy(dir / "source", root + "/sub/new", &reason, root));
        EXPECT_FALSE(FileDelete(root + "/sub/old", &reason, root));
        EXPECT_EQ(reason, inTheWay);
        test::WriteFile(dir / "moved", "moved");
        EXPECT_FALSE(FileMove(dir / "moved", root + "/sub/moved", &reason, false, root));
        EXPECT_EQ(reason, inTheWay);
        EXPECT_TRUE(fs::exists(dir / "moved"));
        EXPECT_FALSE(fs::exists(dir / "outside/moved"));
        EXPECT_FALSE(ClearFileAttributes(root + "/sub/old", root));
        EXPECT_FALSE(ForceDirectories(root + "/sub/made", &reason, root));
        EXPECT_EQ(reason, inTheWay);
        EXPECT_EQ(test::ReadFile(dir / "outside/f"), "precious");
        EXPECT_EQ(test::ReadFile(dir / "outside/old"), "old");
        EXPECT_FALSE(fs::exists(dir / "outside/new"));
        EXPECT_FALSE(fs::exists(dir / "outside/made"));
        // The link itself belongs to the target and may go.
        EXPECT_TRUE(FileDelete(root + "/sub", &reason, root)) << reason;
        EXPECT_TRUE(fs::exists(dir / "outside/f"));

        // Links in the root's own path are the user's: they are followed.
        fs::create_directory_symlink(root, dir / "shortcut");
        EXPECT_TRUE(FileCopy(dir / "source", dir / "shortcut/f", &reason, dir / "shortcut"))
            << reason;
        EXPECT_EQ(test::ReadFile(root + "/f"), "new");
    }
}

// Run by root, a copy has the source's owner whatever owner and group a new file in its folder
// would get (a folder with the set-group-id bit hands its group to new files).
TEST(FileOpsPosix, RootCopiesTakeTheSourcesOwnerInAnyFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "owners can be given away by root alone";
    struct Case {
        const char* name;
        unsigned folderGroup;
        bool setGroup;
        unsigned sourceUser;
        unsigned sourceGroup;
    };
    const unsigned rootGroup = getegid();
    const Case cases[] = {
        {"plain folder, source like a new file", rootGroup, false, 0, rootGroup},
        {"plain folder, another owner", rootGroup, false, 65534, 65534},
        {"folder of another group", 65534, false, 0, rootGroup},
        {"set-group folder, source of the process's group", 65534, true, 0, rootGroup},
        {"set-group folder, source of the folder's group", 65534, true, 0, 65534},
    };
    for (const bool keep : {false, true}) {
        std::optional<ReuseFolderHandles> handles;
        if (keep) handles.emplace();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keep ? ", folder handles kept" : ""));
            test::TempDir dir;
            const std::string root = dir / "dst";
            test::WriteFile(dir / "src/f", "f");
            test::WriteFile(root + "/sub/replaced", "old");
            ASSERT_EQ(chown((dir / "src/f").c_str(), c.sourceUser, c.sourceGroup), 0);
            ASSERT_EQ(chown((root + "/sub").c_str(), 0, c.folderGroup), 0);
            ASSERT_EQ(chmod((root + "/sub").c_str(), c.setGroup ? 02755 : 0755), 0);
            std::string reason;
            for (const char* name : {"new", "replaced", "second"}) {
                ASSERT_TRUE(FileCopy(dir / "src/f", root + "/sub/" + name, &reason, root))
                    << reason;
                struct stat st {};
                ASSERT_EQ(stat((root + "/sub/" + name).c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, c.sourceUser) << name;
                EXPECT_EQ(st.st_gid, c.sourceGroup) << name;
            }
        }
    }
}

// Replacements that hand their old data to a deleter, from several threads and more than it
// holds at once: once it has finished, each name holds the new data, and the old file (still
// reachable through a second name made before) has lost its temporary name and nothing else.
TEST(FileOpsPosix, ADeleterRemovesTheOldDataOfEveryReplacement) {
    test::TempDir dir;
    const std::string root = dir / "dst";
    constexpr int kFiles = 150;
    test::WriteFile(dir / "src", "new data");
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = root + "/d" + std::to_string(i % 3) + "/f" + std::to_string(i);
        test::WriteFile(name, "old " + std::to_string(i));
        ASSERT_EQ(link(name.c_str(), (dir / ("old" + std::to_string(i))).c_str()), 0);
    }
    {
        OldDataDeleter deleter;
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                ReuseFolderHandles handles;
                for (int i = t; i < kFiles; i += 2) {
                    const std::string name =
                        root + "/d" + std::to_string(i % 3) + "/f" + std::to_string(i);
                    if (!FileCopy(dir / "src", name, nullptr, root, &deleter)) ++failures;
                }
            });
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(failures.load(), 0);
        deleter.Finish();
        for (int i = 0; i < kFiles; ++i) {
            const std::string old = dir / ("old" + std::to_string(i));
            struct stat st {};
            ASSERT_EQ(stat(old.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u) << old;
            EXPECT_EQ(test::ReadFile(old), "old " + std::to_string(i));
        }
    }
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(test::ReadFile(entry.path().string()), "new data") << entry.path();
    }
    EXPECT_EQ(files, static_cast<size_t>(kFiles));
}

int OpenDescriptors() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// A job that keeps its folders open goes down a deep chain, back up, sideways and into names
// that begin alike, creates, removes and makes folders again: every file lands where its path
// says, a bounded number of handles is open meanwhile, and none is left once the job ends.
TEST(FileOpsPosix, KeptFolderHandlesFollowEveryPathAndCloseAfterTheJob) {
    test::TempDir dir;
    const std::string root = dir / "target";
    test::WriteFile(dir / "source/a", "a");
    test::WriteFile(dir / "source/b", "b");
    fs::create_directories(root);
    std::string deep;
    for (int level = 0; level < 70; ++level) deep += "/L" + std::to_string(level);
    const int before = OpenDescriptors();
    std::vector<std::string> written;
    {
        ReuseFolderHandles handles;
        int most = 0;
        std::string reason;
        auto copy = [&](const std::string& below) {
            const std::string to = root + below;
            EXPECT_TRUE(FileCopy(dir / "source/a", to, &reason, root)) << below << ": " << reason;
            written.push_back(to);
            most = std::max(most, OpenDescriptors());
        };
        ASSERT_TRUE(ForceDirectories(root + deep, &reason, root)) << reason;
        copy(deep + "/f");
        copy("/f");
        // Back up to a level between the kept ones, then to a sibling of a deep level.
        copy(deep.substr(0, deep.find("/L37")) + "/f");
        ASSERT_TRUE(
            ForceDirectories(root + deep.substr(0, deep.find("/L50")) + "/side", &reason, root))
            << reason;
        copy(deep.substr(0, deep.find("/L50")) + "/side/f");
        copy(deep + "/g");
        // Names that begin alike are different folders.
        ASSERT_TRUE(ForceDirectories(root + "/ab/c", &reason, root)) << reason;
        ASSERT_TRUE(ForceDirectories(root + "/abc", &reason, root)) << reason;
        copy("/ab/c/f");
        copy("/abc/f");
        // A folder that goes behind the job's back and comes again takes new files.
        fs::remove_all(root + "/abc");
        written.pop_back();
        fs::create_directories(root + "/abc");
        copy("/abc/g");
        copy("/ab/f");
        // So does one that the job removes and makes again.
        EXPECT_TRUE(FileDelete(root + "/ab/c/f", &reason, root)) << reason;
        written.erase(std::find(written.begin(), written.end(), root + "/ab/c/f"));
        EXPECT_TRUE(RemoveDir(root + "/ab/c", &reason, root)) << reason;
        ASSERT_TRUE(ForceDirectories(root + "/ab/c", &reason, root)) << reason;
        copy("/ab/c/g");
        // Sources from several folders, one after the other and back.
        EXPECT_TRUE(FileCopy(dir / "source/b", root + "/abc/b", &reason, root)) << reason;
        EXPECT_TRUE(FileCopy(dir / "source/a", root + "/abc/a", &reason, root)) << reason;
        EXPECT_LE(most - before, 40) << "handles held at once";
        EXPECT_EQ(test::ReadFile(root + "/abc/b"), "b");
        EXPECT_EQ(test::ReadFile(root + "/abc/a"), "a");
    }
    EXPECT_EQ(OpenDescriptors(), before);
    for (const std::string& path : written) EXPECT_EQ(test::ReadFile(path), "a") << path;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, written.size() + 2);
}

}  // namespace
}  // namespace corvane::platform
