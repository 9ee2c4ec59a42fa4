// corvane-run as a user meets it: a process with arguments, output and an exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "support/filetime.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    // stdout's lines; protocol lines reduced to their text (what follows the TAB).
    Lines Messages() const {
        Lines lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const auto tab = line.find('\t');
            lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return lines;
    }
};

// Starts corvane-run with the arguments, stdout and stderr on pipes; with a `wrapper` (a
// program and its arguments, found on PATH), the wrapper runs it; with an `errTarget`, stderr
// goes there instead.
pid_t Start(const Lines& args, int& outFd, int& errFd, const Lines& wrapper = {},
            int errTarget = -1) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(errTarget >= 0 ? errTarget : err[1], 2);
        if (errTarget >= 0) close(errTarget);
        close(out[0]);
        close(err[0]);
        std::vector<char*> argv;
        for (const auto& a : wrapper) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(const_cast<char*>(CORVANE_RUN));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("LC_ALL", "C", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
}

// Reads both until each has ended (end of file, or EIO: a terminal whose other side closed),
// so that neither output waits on a full pipe while the other is read.
void ReadBoth(int firstFd, std::string& first, int secondFd, std::string& second) {
    pollfd fds[2] = {{firstFd, POLLIN, 0}, {secondFd, POLLIN, 0}};
    std::string* texts[2] = {&first, &second};
    int remaining = 2;
    while (remaining > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --remaining;
            }
        }
    }
}

Outcome RunTool(const Lines& args, const Lines& wrapper = {}) {
    int outFd = -1, errFd = -1;
    const pid_t pid = Start(args, outFd, errFd, wrapper);
    Outcome o;
    ReadBoth(outFd, o.out, errFd, o.err);
    close(outFd);
    close(errFd);
    o.status = Wait(pid);
    return o;
}

void WriteTask(const std::string& path, int kind, const std::string& source,
               const std::string& target, int option = 0) {
    corvane::test::WriteFile(path, "Test\r\n" + std::to_string(kind) + "\r\n" + source + "\r\n" +
                                       target + "\r\n" + std::to_string(option) + "\r\n");
}

void SetTime(const std::string& path, long long seconds) {
    fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                  std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Runner : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    std::string src = dir / "src";
    std::string dst = dir / "dst";
    std::string task = dir / "task.cvd";
};

TEST_F(Runner, BadUsageExitsWithTwo) {
    const Lines cases[] = {{}, {"--bogus", "x.cvd"}, {"a.cvd", "b.cvd"}, {"--dry-run"}};
    for (const Lines& args : cases) {
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("usage: corvane-run"), std::string::npos);
        EXPECT_TRUE(o.out.empty());
    }
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: corvane-run"), std::string::npos);
}

TEST_F(Runner, AnUnreadableTaskFileExitsWithTwoNamingFileAndLine) {
    const Outcome missing = RunTool({dir / "missing.cvd"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(dir / "missing.cvd"), std::string::npos);

    corvane::test::WriteFile(task, "Title\r\nbackup\r\n");
    const Outcome malformed = RunTool({task});
    EXPECT_EQ(malformed.status, 2);
    EXPECT_NE(malformed.err.find(task), std::string::npos);
    EXPECT_NE(malformed.err.find("line 2"), std::string::npos) << malformed.err;

    WriteTask(task, 1, src, dst);
    const Outcome restoreTransfer = RunTool({"--restore", task});
    EXPECT_EQ(restoreTransfer.status, 2);
    EXPECT_NE(restoreTransfer.err.find("--restore"), std::string::npos);
}

TEST_F(Runner, DryRunListsEveryStepAndChangesNothing) {
    corvane::test::WriteFile(src + "/new/file", "new");
    corvane::test::WriteFile(src + "/changed", "changed");
    corvane::test::WriteFile(dst + "/changed", "old!");
    corvane::test::WriteFile(dst + "/gone/file", "gone");
    WriteTask(task, 0, src, dst);

    const Outcome o = RunTool({"--dry-run", task});
    EXPECT_EQ(o.status, 0) << o.err;
    const Lines expected{"1/1 Remove deleted files " + src + " <-> " + dst,
                         "Backup target: 1 directories, 2 files",
                         "delete " + dst + "/gone/file",
                         "mkdir " + dst + "/new",
                         "copy " + src + "/new/file -> " + dst + "/new/file",
                         "replace " + src + "/changed -> " + dst + "/changed",
                         "rmdir " + dst + "/gone",
                         "2 source files (0 MB)",
                         "2 target files (0 MB)",
                         "Backup 2 files (0 MB)",
                         "Copy (0 MB)",
                         "Replace (0 MB)",
                         "Delete (0 MB)"};
    EXPECT_EQ(o.Messages(), expected);
    EXPECT_FALSE(fs::exists(dst + "/new"));
    EXPECT_EQ(corvane::test::ReadFile(dst + "/changed"), "old!");

    WriteTask(task, 1, src, dst, 1);
    const Outcome transfer = RunTool({"--dry-run", task});
    EXPECT_EQ(transfer.status, 0);
    EXPECT_TRUE(Contains(transfer.Messages(), "move " + src + "/new/file -> " + dst + "/new/file"));
}

// A name holding a line feed stays on its one dry-run line, escaped.
TEST_F(Runner, DryRunKeepsOnePathPerLine) {
    corvane::test::WriteFile(src + "/two\nlines\tand\rmore", "x");
    fs::create_directories(dst);
    WriteTask(task, 0, src, dst);
    const Outcome o = RunTool({"--dry-run", task});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Contains(o.Messages(), "copy " + src + "/two\\nlines\\tand\\rmore -> " + dst +
                                           "/two\\nlines\\tand\\rmore"))
        << o.out;
}

TEST_F(Runner, MirrorsThenFindsNothingToDo) {
    corvane::test::WriteFile(src + "/a/b/deep", "deep");
    corvane::test::WriteFile(src + "/.hidden", "h");
    corvane::test::WriteFile(src + "/arrow -> name", "arrow");
    corvane::test::WriteFile(dst + "/stale/file", "stale");
    WriteTask(task, 0, src, dst);

    const Outcome first = RunTool({task});
    EXPECT_EQ(first.status, 0) << first.err;
    const Lines lines = first.Messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "1/1 Remove deleted files " + src + " <-> " + dst);  // oldest first
    EXPECT_EQ(lines.back(), "Backup completed");
    EXPECT_EQ(std::system(("diff -r '" + src + "' '" + dst + "' >/dev/null").c_str()), 0);

    const Outcome second = RunTool({task});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.Messages().back(), "Nothing to do");
}

// What rsync, which mirrors by the same rules, still finds to do after a run: empty when the
// target is a mirror of the source (files, folders and their times, links, modes).
std::string MirrorDifferences(const std::string& source, const std::string& target) {
    const std::string command = "rsync -a -n -i --delete '" + source + "/' '" + target + "/' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// One run brings the target in step, and the next finds nothing to do.
TEST_F(Runner, EachCaseConvergesInOneRun) {
    if (std::system("rsync --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsync is missing";
    struct Case {
        const char* name;
        int kind;  // 0 backup, 1 transfer
        int option;
        std::function<void(const std::string& src, const std::string& dst)> make;
        std::function<void(const std::string& src, const std::string& dst)> check;
    };
    using corvane::test::ReadFile;
    using corvane::test::WriteFile;
    const Case cases[] = {
        {"a killed run's temporary files, in a backup that keeps deleted files", 0, 1,
         [](const std::string& s, const std::string& d) {
             WriteFile(s + "/f", "f");
             WriteFile(d + "/sub/.corvane-4294967-0123456789abcdef.tmp", std::string(5000, 't'));
             WriteFile(d + "/.corvane-0123456789abcdef.tmp", "from an earlier version");
             fs::create_directories(s + "/sub");
             // A link copied as a link, killed before its rename; it leads to a folder.
             WriteFile(s + "/sub/k", "k");
             fs::create_directory_symlink(s + "/sub",
                                          d + "/sub/.corvane-4294967-0123456789abcdee.tmp");
         },
         [](const std::string& s, const std::string& d) {
             EXPECT_FALSE(fs::exists(d + "/sub/.corvane-4294967-0123456789abcdef.tmp"));
             EXPECT_FALSE(fs::exists(d + "/.corvane-0123456789abcdef.tmp"));
             const auto link = fs::symlink_status(d + "/sub/.corvane-4294967-0123456789abcdee.tmp");
             EXPECT_FALSE(fs::exists(link));
             EXPECT_EQ(ReadFile(s + "/sub/k"), "k");
         }},
        {"a new empty folder and an extra empty one", 0, 0,
         [](const std::string& s, const std::string& d) {
             fs::create_directories(s + "/new/empty");
             fs::create_directories(d + "/extra/empty");
         },
         [](const std::string&, const std::string& d) {
             EXPECT_TRUE(fs::is_directory(d + "/new/empty"));
             EXPECT_FALSE(fs::exists(d + "/extra"));
         }},
        {"folders that a killed run filled but left with other times", 0, 0,
         [](const std::string& s, const std::string& d) {
             for (const std::string& root : {s, d}) {
                 WriteFile(root + "/sub/f", "f");
                 fs::last_write_time(root + "/sub/f", fs::file_time_type{} + std::chrono::hours(1));
             }
             fs::last_write_time(s + "/sub", fs::file_time_type{} + std::chrono::hours(2));
             fs::permissions(d + "/sub", fs::perms::owner_all);
         },
         [](const std::string& s, const std::string& d) {
             EXPECT_EQ(fs::last_write_time(d + "/sub"), fs::last_write_time(s + "/sub"));
         }},
        {"a sparse file keeps its holes", 0, 0,
         [](const std::string& s, const std::string&) {
             const int fd = open((s + "/sparse").c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "middle", 6, 1 << 20), 6);
             ASSERT_EQ(pwrite(fd, "end", 3, (4 << 20) - 3), 3);
             close(fd);
         },
         [](const std::string& s, const std::string& d) {
             struct stat st {};
             ASSERT_EQ(stat((d + "/sparse").c_str(), &st), 0);
             EXPECT_EQ(st.st_size, 4 << 20);
             EXPECT_LT(st.st_blocks * 512, 256 * 1024) << "the holes were filled";
             EXPECT_EQ(ReadFile(d + "/sparse"), ReadFile(s + "/sparse"));
         }},
        {"a transfer that moves a newer file onto an older copy", 1, 1,
         [](const std::string& s, const std::string& d) {
             WriteFile(s + "/f", "newer");
             WriteFile(d + "/f", "older");
             SetTime(s + "/f", 1600000000);
             SetTime(d + "/f", 1500000000);
         },
         [](const std::string& s, const std::string& d) {
             EXPECT_FALSE(fs::exists(s + "/f"));
             EXPECT_EQ(ReadFile(d + "/f"), "newer");
         }},
        {"links to a file are copied as links, replacing another link or a file", 0, 0,
         [](const std::string& s, const std::string& d) {
             WriteFile(s + "/f", "f");
             fs::create_symlink("f", s + "/same");
             fs::create_symlink("f", s + "/other");
             fs::create_symlink("f", s + "/file");
             fs::create_symlink("f", d + "/same");
             fs::create_symlink("g", d + "/other");
             WriteFile(d + "/file", "a file where the source has a link");
         },
         [](const std::string&, const std::string& d) {
             for (const char* name : {"same", "other", "file"}) {
                 EXPECT_TRUE(fs::is_symlink(d + "/" + name)) << name;
                 EXPECT_EQ(fs::read_symlink(d + "/" + name), "f") << name;
             }
         }},
        {"a link to a folder outside the tree is copied as a link, not as the folder", 0, 0,
         [](const std::string& s, const std::string& d) {
             const std::string outside = fs::path(s).parent_path() / "outside";
             fs::remove_all(outside);
             WriteFile(outside + "/big", std::string(1000, 'o'));
             fs::create_symlink(outside, s + "/away");
             // A link in the target where the source has a real folder goes as a link.
             WriteFile(s + "/real/f", "f");
             fs::create_symlink(outside, d + "/real");
         },
         [](const std::string& s, const std::string& d) {
             const std::string outside = fs::path(s).parent_path() / "outside";
             EXPECT_TRUE(fs::is_symlink(d + "/away"));
             EXPECT_EQ(fs::read_symlink(d + "/away"), outside);
             EXPECT_FALSE(fs::is_symlink(d + "/real"));
             EXPECT_EQ(ReadFile(d + "/real/f"), "f");
             EXPECT_EQ(ReadFile(outside + "/big"), std::string(1000, 'o'));
             EXPECT_FALSE(fs::exists(outside + "/f"));
         }},
        {"a broken link is an ordinary item", 0, 0,
         [](const std::string& s, const std::string&) {
             fs::create_symlink("nowhere", s + "/broken");
         },
         [](const std::string&, const std::string& d) {
             EXPECT_TRUE(fs::is_symlink(d + "/broken"));
             EXPECT_EQ(fs::read_symlink(d + "/broken"), "nowhere");
         }},
        {"a transfer copies a broken link as a link", 1, 0,
         [](const std::string& s, const std::string&) {
             fs::create_symlink("nowhere", s + "/broken");
         },
         [](const std::string&, const std::string& d) {
             EXPECT_EQ(fs::read_symlink(d + "/broken"), "nowhere");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(src);
        fs::remove_all(dst);
        fs::create_directories(src);
        fs::create_directories(dst);
        c.make(src, dst);
        WriteTask(task, c.kind, src, dst, c.option);
        const Outcome first = RunTool({task});
        EXPECT_EQ(first.status, 0) << first.out << first.err;
        if (c.kind == 0) {
            EXPECT_EQ(MirrorDifferences(src, dst), "");
        }
        if (c.check) c.check(src, dst);
        const Outcome second = RunTool({task});
        EXPECT_EQ(second.status, 0) << second.out;
        EXPECT_EQ(second.Messages().back(), "Nothing to do") << second.out;
    }
}

// A file system of its own, mounted for one test on a folder inside the test's temporary
// folder and taken away with it.
class LoopMount {
public:
    LoopMount(const std::string& folder, const std::string& mkfs) : m_folder(folder + "/mnt") {
        const std::string image = folder + "/image";
        fs::create_directories(m_folder);
        m_mounted = std::system(("truncate -s 16M '" + image + "' && " + mkfs + " '" + image +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + m_folder +
                                 "' >/dev/null 2>&1")
                                    .c_str()) == 0;
    }
    ~LoopMount() {
        if (m_mounted) std::system(("umount '" + m_folder + "'").c_str());
    }
    bool mounted() const { return m_mounted; }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

// A target that keeps whole seconds (ext4 with 128-byte inodes, as old and small file systems
// are made): the files whose source times have a fraction are the same after one run, not
// replaced on every run.
TEST_F(Runner, ATargetThatKeepsWholeSecondsConverges) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a file system image needs root";
    LoopMount mount(dir.path(), "mkfs.ext4 -q -F -I 128");
    if (!mount.mounted()) GTEST_SKIP() << "this machine refuses to mount a loop device";
    const std::string target = mount.folder() + "/backup";
    for (int i = 0; i < 5; ++i) {
        const std::string file = src + "/f" + std::to_string(i);
        corvane::test::WriteFile(file, "x");
        corvane::test::SetLastWriteTimeNs(file, 1600000000123456789 + i * 250000000ll);
    }
    WriteTask(task, 0, src, target);
    const Outcome first = RunTool({task});
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(corvane::test::LastWriteTimeNs(target + "/f1"), 1600000000000000000);
    EXPECT_EQ(MirrorDifferences(src, target), "");
    const Outcome second = RunTool({task});
    EXPECT_EQ(second.Messages().back(), "Nothing to do") << second.out;
    // What changes by a whole second is still found.
    corvane::test::SetLastWriteTimeNs(src + "/f2", 1600000001623456789);
    const Outcome third = RunTool({"--dry-run", task});
    EXPECT_TRUE(Contains(third.Messages(), "replace " + src + "/f2 -> " + target + "/f2"))
        << third.out;
}

// A source folder that its user cannot read: the run says which and why, exits 1, and keeps
// its backup (nothing below it is deleted); the rest is done.
TEST_F(Runner, AnUnreadableFolderIsAFailureWithItsReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is missing";
    corvane::test::WriteFile(src + "/locked/inner", "i");
    corvane::test::WriteFile(src + "/open", "o");
    corvane::test::WriteFile(dst + "/locked/inner", "kept");
    corvane::test::WriteFile(dst + "/locked/old", "kept too");
    WriteTask(task, 0, src, dst);
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + dir.path() + "'").c_str()), 0);
    chmod((src + "/locked").c_str(), 0);
    const Lines asNobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    const Outcome o = RunTool({task}, asNobody);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    EXPECT_TRUE(Contains(o.Messages(),
                         "Directory could not be read: " + src + "/locked - Permission denied"))
        << o.out;
    EXPECT_EQ(corvane::test::ReadFile(dst + "/open"), "o");
    EXPECT_EQ(corvane::test::ReadFile(dst + "/locked/old"), "kept too");
    // Not silent the next time either.
    const Outcome again = RunTool({task}, asNobody);
    EXPECT_EQ(again.status, 1) << again.out;
    chmod((src + "/locked").c_str(), 0755);
}

// A tree deeper than the number of files a process may open: walked to its end on both sides.
TEST_F(Runner, ADeepTreeIsWalkedUnderALowLimitOfOpenFiles) {
    std::string deep = src;
    for (int level = 0; level < 1800; ++level) deep += "/d";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
    corvane::test::WriteFile(deep + "/bottom", "b");
    fs::create_directories(dst);
    WriteTask(task, 0, src, dst);
    const Lines limited = {"sh", "-c", "ulimit -n 256 && exec \"$0\" \"$@\""};
    const Outcome first = RunTool({task}, limited);
    EXPECT_EQ(first.status, 0) << first.err;
    std::string copied = dst;
    for (int level = 0; level < 1800; ++level) copied += "/d";
    EXPECT_EQ(corvane::test::ReadFile(copied + "/bottom"), "b");
    const Outcome second = RunTool({task}, limited);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.Messages().back(), "Nothing to do");
    // A file deep down that goes is found gone.
    fs::remove(deep + "/bottom");
    const Outcome third = RunTool({"--dry-run", task}, limited);
    EXPECT_TRUE(Contains(third.Messages(), "delete " + copied + "/bottom"));
    std::system(("rm -rf '" + src + "' '" + dst + "'").c_str());
}

// The temporary file of a run that still goes on is left to it, and never listed as work.
TEST_F(Runner, ARunningWritersTemporaryFileIsLeftAlone) {
    const std::string name = "/.corvane-" + std::to_string(getpid()) + "-0123456789abcdef.tmp";
    corvane::test::WriteFile(dst + name, "being written");
    corvane::test::WriteFile(src + "/f", "f");
    WriteTask(task, 0, src, dst);
    const Outcome dry = RunTool({"--dry-run", task});
    EXPECT_EQ(dry.out.find(".corvane-"), std::string::npos) << dry.out;
    const Outcome o = RunTool({task});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out.find(".corvane-"), std::string::npos) << o.out;
    EXPECT_EQ(corvane::test::ReadFile(dst + name), "being written");
}

TEST_F(Runner, AFailedFileOperationExitsWithOne) {
    corvane::test::WriteFile(src + "/f", "new");
    corvane::test::WriteFile(dst + "/f", "old");
    SetTime(src + "/f", 1600000000);
    SetTime(dst + "/f", 1500000000);
    chmod((dst + "/f").c_str(), 0444);
    WriteTask(task, 0, src, dst);
    const Outcome o = RunTool({task});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Contains(
        o.Messages(), "File could not be replaced: " + dst + "/f - the target file is read-only"));
    EXPECT_EQ(o.Messages().back(), "Backup completed");
}

TEST_F(Runner, ARestoreRunsBackwards) {
    corvane::test::WriteFile(dst + "/saved", "saved");
    fs::create_directories(src);
    WriteTask(task, 0, src, dst);
    const Outcome o = RunTool({"--restore", task});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.Messages().back(), "Restore data completed");
    EXPECT_EQ(corvane::test::ReadFile(src + "/saved"), "saved");
}

// The ways in which a careful (or unlucky) user could lose data with an unattended run: each
// leaves every file that was there, and says so in its exit status and protocol.
TEST_F(Runner, NeverLosesData) {
    struct Entry {
        std::string source, target;
    };
    struct Case {
        std::string name;
        std::function<void(const std::string& root)> prepare;
        std::vector<Entry> entries;  // relative to the case's folder
        std::vector<Lines> runs;     // arguments of each run, the task file last
        int status;                  // of the last run
        std::string line;            // the last run writes it
        Lines kept;                  // files with their contents "name:contents", still there
    };
    auto files = [](const std::string& root, const Lines& specs) {
        for (const std::string& spec : specs) {
            const auto colon = spec.find(':');
            corvane::test::WriteFile(root + "/" + spec.substr(0, colon), spec.substr(colon + 1));
        }
    };
    const std::string notExecuted = " This task is not executed!";
    const Case cases[] = {
        {"source inside its target",
         [&](const std::string& r) {
             files(r, {"x/photos/p:p", "x/docs/d:d"});
         },
         {{"x/photos", "x"}},
         {{}},
         3,
         "Warning: The source folder lies inside the target folder!" + notExecuted,
         {"x/photos/p:p", "x/docs/d:d"}},
        {"target inside its source, then a restore",
         // As an earlier version left it, after its first run.
         [&](const std::string& r) {
             files(r, {"y/a:a", "y/backup/a:a"});
         },
         {{"y", "y/backup"}},
         {{}, {}, {"--restore"}},
         3,
         "Warning: The target folder lies inside the source folder!" + notExecuted,
         {"y/a:a", "y/backup/a:a"}},
        {"a restore from an empty backup folder",
         [&](const std::string& r) {
             files(r, {"w/a:1"});
             fs::create_directories(r + "/wb");
         },
         {{"w", "wb"}},
         {{"--restore"}},
         3,
         "Deletions skipped: 1 files would have been deleted from a backup of 1 files",
         {"w/a:1"}},
        {"a backup of an emptied source",
         [&](const std::string& r) {
             fs::create_directories(r + "/v");
             for (int i = 0; i < 12; ++i) files(r, {"vb/f" + std::to_string(i) + ":x"});
             files(r, {"v/new:n"});
         },
         {{"v", "vb"}},
         {{}},
         3,
         "Deletions skipped: 12 files would have been deleted from a backup of 12 files",
         {"vb/f0:x", "vb/f11:x", "vb/new:n"}},
        // Each run used to delete the other entry's files: the second run must find nothing.
        {"two entries on one target",
         [&](const std::string& r) {
             files(r, {"s1/a:1", "s2/b:2"});
         },
         {{"s1", "t"}, {"s2", "t"}},
         {{}, {}},
         0,
         "Nothing to do",
         {"t/a:1", "t/b:2"}},
        {"nested targets",
         [&](const std::string& r) {
             files(r, {"s1/a:1", "s2/b:2"});
             fs::create_directories(r + "/t");  // so that t/sub can be reached at once
         },
         {{"s1", "t"}, {"s2", "t/sub"}},
         {{}, {}},
         0,
         "Nothing to do",
         {"t/a:1", "t/sub/b:2"}},
        // The link goes as a link and a real folder takes its place; nothing behind it changes.
        {"a folder link in the target that leads outside it",
         [&](const std::string& r) {
             files(r, {"q/sub/f:new", "out/f:precious"});
             fs::create_directories(r + "/qt");
             fs::create_directory_symlink(r + "/out", r + "/qt/sub");
         },
         {{"q", "qt"}},
         {{}, {}},
         0,
         "Nothing to do",
         {"out/f:precious", "qt/sub/f:new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = dir / c.name;
        fs::create_directories(root);
        c.prepare(root);
        std::string text = "Test\r\n0\r\n";
        for (const Entry& e : c.entries)
            text += root + "/" + e.source + "\r\n" + root + "/" + e.target + "\r\n0\r\n";
        const std::string file = root + ".cvd";
        corvane::test::WriteFile(file, text);
        Outcome o;
        for (Lines args : c.runs) {
            args.push_back(file);
            o = RunTool(args);
        }
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
        EXPECT_TRUE(Contains(o.Messages(), c.line)) << o.out;
        for (const std::string& spec : c.kept) {
            const auto colon = spec.find(':');
            EXPECT_EQ(corvane::test::ReadFile(root + "/" + spec.substr(0, colon)),
                      spec.substr(colon + 1))
                << spec;
        }
    }
    EXPECT_FALSE(fs::is_symlink(dir / "a folder link in the target that leads outside it/qt/sub"));
    // Nothing was nested into the backup in case 2, by any of its runs.
    EXPECT_FALSE(fs::exists(dir / "target inside its source, then a restore/y/backup/backup"));
}

TEST_F(Runner, ExitStatusSaysWhatWasLeftUndone) {
    struct Case {
        std::string name;
        std::string task;  // the entries' lines after title and kind
        Lines args;
        int status;
    };
    corvane::test::WriteFile(src + "/f", "new");
    corvane::test::WriteFile(dst + "/f", "old");
    SetTime(src + "/f", 1600000000);
    SetTime(dst + "/f", 1500000000);
    chmod((dst + "/f").c_str(), 0444);  // refuses to be replaced
    for (int i = 0; i < 12; ++i)
        corvane::test::WriteFile(dir / ("many/f" + std::to_string(i)), "x");
    fs::create_directories(dir / "empty");
    corvane::test::WriteFile(dir / "ok/f", "x");
    const std::string failing = src + "\r\n" + dst + "\r\n0\r\n";
    const std::string missing = dir / "missing" + "\r\n" + dir / "t" + "\r\n0\r\n";
    const std::string guarded = dir / "empty" + "\r\n" + dir / "many" + "\r\n0\r\n";
    const std::string fine = dir / "ok" + "\r\n" + dir / "ok-copy" + "\r\n0\r\n";
    const Case cases[] = {
        {"everything done", fine, {}, 0},
        {"nothing to do after it", fine, {}, 0},
        {"a file failed", failing, {}, 1},
        {"an entry not reachable", fine + missing, {}, 3},
        {"not reachable wins over a failure", failing + missing, {}, 3},
        {"deletions held back", guarded, {}, 3},
        {"held back in a dry run too", guarded, {"--dry-run"}, 3},
        {"the guard turned off", guarded, {"--no-deletion-guard"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        corvane::test::WriteFile(task, "Test\r\n0\r\n" + c.task);
        Lines args = c.args;
        args.push_back(task);
        const Outcome o = RunTool(args);
        EXPECT_EQ(o.status, c.status) << o.out << o.err;
    }
    EXPECT_TRUE(fs::is_empty(dir / "many"));
    const Outcome help = RunTool({"--help"});
    EXPECT_NE(help.out.find("--no-deletion-guard"), std::string::npos);
    EXPECT_NE(help.out.find("  3    an entry was not executed"), std::string::npos);
}

// A first mirror killed at a few points while it copies a read-only file: the next run repairs
// what was left, where a torn copy that was already read-only would refuse to be replaced.
TEST_F(Runner, AKilledFirstCopyOfAReadOnlyFileIsRepairedByTheNextRun) {
    if (RunTool({"--help"}, {"strace", "-f", "-o", "/dev/null"}).status != 0)
        GTEST_SKIP() << "strace is missing or may not trace here; the kills need it";
    const std::string data(300000, 'r');
    corvane::test::WriteFile(src + "/read-only", data);
    corvane::test::WriteFile(src + "/after", "after");
    chmod((src + "/read-only").c_str(), 0444);
    WriteTask(task, 0, src, dst);
    // While the data is copied, after it (the times), and at the last step (the mode).
    for (const char* call : {"copy_file_range", "utimensat", "fchmod"}) {
        SCOPED_TRACE(call);
        fs::remove_all(dst);
        const Outcome killed = RunTool({task}, {"strace", "-f", "-o", "/dev/null", "-e",
                                                std::string("inject=") + call + ":signal=KILL"});
        EXPECT_NE(killed.status, 0) << "the run was not killed";
        EXPECT_EQ(killed.out.find("Backup completed"), std::string::npos);

        const Outcome next = RunTool({task});
        EXPECT_EQ(next.status, 0) << next.out;
        EXPECT_EQ(corvane::test::ReadFile(dst + "/read-only"), data);
        EXPECT_EQ(corvane::test::ReadFile(dst + "/after"), "after");
        // Whole and dated; the copy may still have to get its mode (the last step was killed).
        EXPECT_EQ(RunTool({task}).Messages().back(), "Nothing to do");
    }
}

// Ctrl-C in the middle of a copy step: the file in hand is finished and the job ends without
// its closing line. The runner is kept inside the step by its own output: every file fails to
// copy and writes a line, far more than a pipe holds, so it waits on the pipe until the test
// reads on after sending the signal.
TEST_F(Runner, CtrlCStopsAfterTheFileInHand) {
    const std::string longName(150, 'n');
    for (int i = 0; i < 2000; ++i)
        corvane::test::WriteFile(src + "/blocked/" + longName + std::to_string(i), "x");
    corvane::test::WriteFile(dst + "/blocked", "a file where the folder should be");
    WriteTask(task, 0, src, dst, 1);  // keep the file in the way

    int outFd = -1, errFd = -1;
    const pid_t pid = Start({task}, outFd, errFd);
    FILE* out = fdopen(outFd, "r");
    std::string collected;
    char line[4096];
    int failures = 0;
    bool signalled = false;
    while (std::fgets(line, sizeof line, out)) {
        collected += line;
        if (std::string(line).find("File could not be copied: ") != std::string::npos) {
            ++failures;
            if (!signalled) {
                kill(pid, SIGINT);
                signalled = true;
            }
        }
    }
    std::fclose(out);
    close(errFd);
    EXPECT_EQ(Wait(pid), 130);
    EXPECT_TRUE(signalled);
    EXPECT_LT(failures, 2000);
    EXPECT_EQ(collected.find("Backup completed"), std::string::npos);
}

// A small backup with work in every step that counts: files to copy and to replace, and a
// file to delete.
void WriteBackupWork(const std::string& src, const std::string& dst) {
    for (int i = 0; i < 4; ++i)
        corvane::test::WriteFile(src + "/d/f" + std::to_string(i), std::string(100000, 'x'));
    corvane::test::WriteFile(src + "/changed", std::string(100000, 'n'));
    corvane::test::WriteFile(dst + "/changed", "old");
    SetTime(dst + "/changed", 1000000000);
    corvane::test::WriteFile(dst + "/gone", "g");
}

// The progress goes to stderr alone, as one line written over and over ("\r") and blanked out
// at the end; the protocol on stdout is the same as without it.
TEST_F(Runner, ProgressIsOneLineOnStderrThatLeavesTheProtocolAlone) {
    WriteTask(task, 0, src, dst);
    WriteBackupWork(src, dst);
    const Outcome plain = RunTool({task});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "") << "stderr is no terminal: no progress unless asked for";

    fs::remove_all(dst);
    WriteBackupWork(src, dst);
    const Outcome shown = RunTool({"--progress", task});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.Messages(), plain.Messages());
    EXPECT_EQ(shown.out.find('\r'), std::string::npos);
    EXPECT_EQ(shown.out.find(" files, "), std::string::npos);

    const std::string& err = shown.err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_NE(err.find("\r0 of 5 files, 0.0 of 0.5 MB"), std::string::npos) << err;
    EXPECT_NE(err.find("\r5 of 5 files, 0.5 of 0.5 MB, "), std::string::npos) << err;
    // What is left on the screen at the end: nothing but blanks.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\r');
    const size_t lastLine = err.rfind('\r', err.size() - 2);
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_EQ(err.find_first_not_of(' ', lastLine + 1), err.size() - 1) << err;
}

TEST_F(Runner, OnATerminalTheProgressShowsUnasked) {
    int terminal = -1, terminalSide = -1;
    if (openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    WriteTask(task, 0, src, dst);
    WriteBackupWork(src, dst);

    int outFd = -1, errFd = -1;
    const pid_t pid = Start({task}, outFd, errFd, {}, terminalSide);
    close(terminalSide);
    close(errFd);
    std::string out, screen;
    ReadBoth(outFd, out, terminal, screen);
    close(outFd);
    close(terminal);
    EXPECT_EQ(Wait(pid), 0) << out;
    EXPECT_NE(screen.find("5 of 5 files, 0.5 of 0.5 MB, "), std::string::npos) << screen;
    EXPECT_NE(out.find("Backup completed"), std::string::npos) << out;
    EXPECT_EQ(out.find(" files, "), std::string::npos) << out;
}

TEST_F(Runner, HelpNamesEveryOptionAndExitStatusVersionNamesTheProgram) {
    const Outcome help = RunTool({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--restore", "--dry-run", "--no-deletion-guard", "--progress",
                               "--version", "--help", "-h,", "\n  --  "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  130  "})
        EXPECT_NE(help.out.find(status), std::string::npos) << status;

    const Outcome version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out.rfind("corvane-run (Corvane) ", 0), 0u) << version.out;
    EXPECT_TRUE(version.out.size() > 22 &&
                std::isdigit(static_cast<unsigned char>(version.out[22])))
        << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
