// Who may read the files the program writes, and what a failed write leaves behind (POSIX).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/error.h"
#include "platform/textfile.h"
#include "support/tempdir.h"

// Passed to posix_spawnp so that strace and the helper under it run with this process's
// environment.
extern char** environ;

namespace corvane::platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Keeps the permission bits and the setuid, setgid and sticky bits, so the file type bits never
// enter a comparison; a failed stat gives (mode_t)-1, which matches no expected mode, so a missing
// file fails the check.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return static_cast<mode_t>(-1);
    return st.st_mode & 07777;
}

// Sorted so that the comparison with an expected list does not depend on the order the folder
// lists its entries in; the tests use it to see that no temporary file is left beside the target.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The umask for one test, the old one back at its end.
class Umask {
public:
    // umask returns the mask it replaces, which is kept so the destructor can put it back even
    // when an assertion leaves the scope early.
    explicit Umask(mode_t mask) : m_old(umask(mask)) {}
    ~Umask() { umask(m_old); }

private:
    mode_t m_old;
};

TEST(TextFilePosix, NewFilesTakeTheAccessAskedForReplacedFilesKeepTheirMode) {
    struct Case {
        const char* name;
        mode_t umask;
        mode_t existing;  // 0: no file yet
        NewFileAccess access;
        mode_t expected;
    };
    // A new file gets 0666 less the umask under Default (022 gives 0644, 027 gives 0640) and 0600
    // under OwnerOnly whatever the umask; a replaced file keeps its old mode whatever is asked, so
    // 0666 stays 0666 under umask 077.
    const Case cases[] = {
        {"new, default, umask 022", 022, 0, NewFileAccess::Default, 0644},
        {"new, default, umask 027", 027, 0, NewFileAccess::Default, 0640},
        {"new, owner only, umask 000", 0, 0, NewFileAccess::OwnerOnly, 0600},
        {"new, owner only, umask 077", 077, 0, NewFileAccess::OwnerOnly, 0600},
        {"replaced 0600, default, umask 000", 0, 0600, NewFileAccess::Default, 0600},
        {"replaced 0640, owner only", 022, 0640, NewFileAccess::OwnerOnly, 0640},
        {"replaced 0604, owner only", 022, 0604, NewFileAccess::OwnerOnly, 0604},
        {"replaced 0666, default, umask 077", 077, 0666, NewFileAccess::Default, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir / "file.ini";
        // Zero in existing means the write creates the file; otherwise the old file is made first
        // with the mode to keep.
        if (c.existing != 0) {
            WriteFile(path, "old\r\n");
            ASSERT_EQ(chmod(path.c_str(), c.existing), 0);
        }
        {
            // The umask is set only around the write, so the TempDir and the old file are made
            // under the usual mask.
            Umask mask(c.umask);
            WriteTextFile(path, {"new"}, c.access);
        }
        EXPECT_EQ(ReadFile(path), "new\r\n");
        EXPECT_EQ(ModeOf(path), c.expected);
        // A lone entry shows the write left no temporary file behind.
        EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"file.ini"});
    }
}

TEST(TextFilePosix, ReplacingKeepsTheOwnerWhereTheSystemAllowsIt) {
    // Giving a file to another user needs root, so the test can only run as root.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    TempDir dir;
    const std::string path = dir / "file.ini";
    WriteFile(path, "old\r\n");
    // An owner and group other than root's, so finding them again after the write proves the
    // replacement took the old file's owner and not the writer's.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    WriteTextFile(path, {"new"}, NewFileAccess::OwnerOnly);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The old 0640 also stays, although OwnerOnly was asked for.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// status stays -1 when strace could not be started; otherwise it is the exit code, or 256 plus the
// signal that killed the helper.
struct HelperRun {
    int status = -1;
    std::string out;
};

// The helper program under strace with one fault injected; skipped where strace is missing.
HelperRun UnderStrace(const std::string& fault, const std::vector<std::string>& helperArgs) {
    // -f also traces child processes, -o /dev/null throws the trace away, and inject makes the
    // named system call fail or raise the signal given in fault.
    std::vector<std::string> args = {
        "strace", "-f", "-o", "/dev/null", "-e", "inject=" + fault, CORVANE_WRITE_FILE_HELPER};
    args.insert(args.end(), helperArgs.begin(), helperArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    TempDir outDir;
    const std::string outPath = outDir / "out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helper's stdout goes to a file in a folder of its own, so it never shows up among the
    // entries the tests count; stderr is thrown away.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "strace", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    HelperRun run;
    // A failed spawn leaves status at -1, which no caller accepts.
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    // Adding 256 keeps a death by signal apart from every exit code, which lies in 0 to 255.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
    run.out = ReadFile(outPath);
    return run;
}

bool HaveStrace() {
    // system returns 0 only when strace -V could run and exited with 0.
    return std::system("strace -V >/dev/null 2>&1") == 0;
}

TEST(TextFilePosix, AFailedFlushClosesTheFileAndKeepsTheOldOne) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const std::string path = dir / "file.ini";
    WriteFile(path, "old\r\n");
    // Every fsync fails with EIO; fifty writes make a descriptor left open by each failure show as
    // a gap of fifty between the two counts.
    const HelperRun run = UnderStrace("fsync:error=EIO", {path, "50"});
    // 1 is the helper's exit code when at least one write threw FileError.
    ASSERT_EQ(run.status, 1) << run.out;
    int before = -1, after = -1;
    // The helper prints "descriptors BEFORE AFTER"; both numbers must be read.
    ASSERT_EQ(std::sscanf(run.out.c_str(), "descriptors %d %d", &before, &after), 2) << run.out;
    EXPECT_EQ(after, before) << "a descriptor is left open by each failed write";
    // The failed writes neither replaced the old content nor left a temporary file.
    EXPECT_EQ(ReadFile(path), "old\r\n");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"file.ini"});
}

// A write cut off (the program killed before its rename) leaves its temporary file behind:
// that one is readable by its owner alone, whatever the umask would allow.
TEST(TextFilePosix, AWriteCutOffLeavesNothingReadableToOthers) {
    if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const std::string path = dir / "file.ini";
    HelperRun run;
    {
        // Under umask 0 a file made with the default mode would be 0666, so finding 0600 shows the
        // temporary file is made owner-only by the write itself.
        Umask mask(0);
        // The helper is killed at its first fsync, after the temporary file is made and before the
        // rename.
        run = UnderStrace("fsync:signal=KILL", {path, "1"});
    }
    EXPECT_EQ(run.status, 256 + SIGKILL);
    const auto names = Entries(dir.path());
    ASSERT_EQ(names.size(), 1u);
    // rfind with start 0 equals 0 only when the name begins with "file.ini.tmp".
    EXPECT_EQ(names[0].rfind("file.ini.tmp", 0), 0u) << names[0];
    EXPECT_EQ(ModeOf(dir / names[0]), 0600u);
}

}  // namespace
}  // namespace corvane::platform
