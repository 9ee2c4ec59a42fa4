#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/desktop_files.h"
#include "platform/error.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/registration.h"
#include "platform/textfile.h"

extern char** environ;

namespace corvane::platform {
namespace {

// The names under which the files go, as the Debian package installs them system-wide.
constexpr char kDesktopFileName[] = "corvane.desktop";
constexpr char kMimeFileName[] = "corvane.xml";
constexpr char kProgramIconName[] = "corvane.svg";
constexpr char kDefinitionIconName[] = "application-x-corvane-definition.svg";

std::string DataHome() {
    // A relative XDG_DATA_HOME is invalid and to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || !*home) return {};
    return JoinPath(JoinPath(home, ".local"), "share");
}

// The program path as one argument of an Exec line: quoted, with the quoting rule's escapes,
// then the escapes of a desktop file's string values (so a backslash becomes four), and "%"
// doubled as the field codes require. Empty when the path cannot be written there at all.
std::string ExecArgument(std::string_view path) {
    std::string out = "\"";
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
        switch (c) {
            case '"':
            case '`':
            case '$':
                out += "\\\\";
                out += c;
                break;
            case '\\':
                out += "\\\\\\\\";
                break;
            case '%':
                out += "%%";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// The packaged desktop entry with its Exec line starting this very program.
std::string DesktopEntry(const std::string& programPath) {
    const std::string argument = ExecArgument(programPath);
    if (argument.empty()) return {};
    std::string entry;
    const std::string_view packaged = desktop::kDesktopEntry;
    size_t at = 0;
    while (at < packaged.size()) {
        size_t end = packaged.find('\n', at);
        if (end == std::string_view::npos) end = packaged.size();
        const std::string_view line = packaged.substr(at, end - at);
        if (line.starts_with("Exec="))
            entry += "Exec=" + argument + " %f";
        else
            entry += line;
        entry += '\n';
        at = end + 1;
    }
    return entry;
}

bool WriteDesktopFile(const std::string& folder, const char* name, std::string_view content) {
    if (content.empty() || !ForceDirectories(folder)) return false;
    try {
        WriteFileAtomically(JoinPath(folder, name), content);
        return true;
    } catch (const FileError&) {
        return false;
    }
}

// Runs a database tool on a folder when the tool is installed; its output is of no interest.
void RunTool(const char* tool, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string toolName = tool;
    std::string folderArgument = folder;
    char* argv[] = {toolName.data(), folderArgument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// The folders of system-wide data (XDG_DATA_DIRS), where installed desktop entries live.
std::vector<std::string> DataDirs() {
    const char* value = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = value && *value ? value : "/usr/local/share/:/usr/share/";
    std::vector<std::string> result;
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        if (!dir.empty() && dir[0] == '/') result.push_back(DropTrailingSeparator(dir));
        at = end + 1;
    }
    return result;
}

// A desktop entry's text; nothing when there is none (or it is no regular, small file).
std::optional<std::string> ReadEntry(const std::string& path) {
    try {
        return ReadWholeFile(path, 1024 * 1024);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The value of the Exec key of the group [Desktop Entry], string escapes undone.
std::string ExecValue(std::string_view entry) {
    bool inGroup = false;
    for (const std::string& line : SplitTextLines(entry)) {
        if (line.starts_with("[")) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.starts_with("Exec=")) continue;
        std::string value;
        for (size_t i = 5; i < line.size(); ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                value += line[i];
                continue;
            }
            const char next = line[++i];
            value += next == 's'   ? ' '
                     : next == 'n' ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                                   : next;
        }
        return value;
    }
    return {};
}

// The program of an Exec value: its first argument, quoting and "%%" undone.
std::string ExecProgram(std::string_view exec) {
    std::string program;
    size_t i = 0;
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            program += exec[i];
        }
    } else {
        for (; i < exec.size() && exec[i] != ' '; ++i) program += exec[i];
    }
    std::string unescaped;
    for (size_t k = 0; k < program.size(); ++k) {
        unescaped += program[k];
        if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
    }
    return unescaped;
}

// The program file a command names, links resolved: a bare name is looked up in PATH as the
// desktop does. Empty when there is no such file.
std::string ProgramFile(const std::string& command) {
    auto resolve = [](const std::string& path) -> std::string {
        char* real = realpath(path.c_str(), nullptr);
        if (!real) return {};
        std::string result = real;
        std::free(real);
        return access(result.c_str(), X_OK) == 0 ? result : std::string();
    };
    if (command.empty()) return {};
    if (command.find('/') != std::string::npos) return resolve(command);
    const char* value = std::getenv("PATH");
    const std::string path = value ? value : "/usr/local/bin:/usr/bin:/bin";
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(at, end - at);
        if (!dir.empty())
            if (std::string found = resolve(JoinPath(dir, command)); !found.empty()) return found;
        at = end + 1;
    }
    return {};
}

bool StartsProgram(std::string_view entry, const std::string& programPath) {
    const std::string program = ProgramFile(ExecProgram(ExecValue(entry)));
    return !program.empty() && program == ProgramFile(programPath);
}

// Whether an entry is one that Corvane wrote: the packaged entry with another Exec line.
bool IsOwnEntry(std::string_view entry) {
    std::vector<std::string> lines = SplitTextLines(entry);
    std::vector<std::string> packaged = SplitTextLines(desktop::kDesktopEntry);
    auto dropExec = [](std::vector<std::string>& list) {
        std::erase_if(list, [](const std::string& line) { return line.starts_with("Exec="); });
    };
    dropExec(lines);
    dropExec(packaged);
    return lines == packaged;
}

// An installation of this very program file (a package, or `cmake --install` into a prefix the
// desktop knows) that has its own desktop entry: an entry of the user's would only hide it.
bool InstalledWithItsOwnEntry(const std::string& programPath, const std::string& dataHome) {
    for (const std::string& dir : DataDirs()) {
        if (PathsEqual(dir, dataHome)) continue;
        const auto entry = ReadEntry(JoinPath(JoinPath(dir, "applications"), kDesktopFileName));
        if (entry && StartsProgram(*entry, programPath)) return true;
    }
    return false;
}

}  // namespace

bool FileTypeRegistrationOutdated(const std::string& programPath) {
    const std::string dataHome = DataHome();
    if (dataHome.empty()) return false;
    const auto entry = ReadEntry(JoinPath(JoinPath(dataHome, "applications"), kDesktopFileName));
    if (!entry) return false;  // none, or the user removed it: that is the user's choice
    if (InstalledWithItsOwnEntry(programPath, dataHome)) return IsOwnEntry(*entry);
    return !StartsProgram(*entry, programPath);
}

// The freedesktop counterpart of the Windows keys, for the current user: the MIME type of
// *.cvd, a desktop entry that opens such files with this program, and their icons.
bool RegisterFileType(const std::string& programPath) {
    const std::string dataHome = DataHome();
    if (dataHome.empty()) return false;
    const std::string mime = JoinPath(dataHome, "mime");
    const std::string applications = JoinPath(dataHome, "applications");
    const std::string icons =
        JoinPath(JoinPath(JoinPath(dataHome, "icons"), "hicolor"), "scalable");

    if (InstalledWithItsOwnEntry(programPath, dataHome)) {
        // The installation registered the type; an entry an earlier start wrote (from a build
        // folder, say) would hide the installed one, and is taken away.
        const std::string userEntry = JoinPath(applications, kDesktopFileName);
        const auto entry = ReadEntry(userEntry);
        if (entry && IsOwnEntry(*entry) && unlink(userEntry.c_str()) == 0)
            RunTool("update-desktop-database", applications);
        return true;
    }

    const bool typeWritten =
        WriteDesktopFile(JoinPath(mime, "packages"), kMimeFileName, desktop::kMimeType);
    const bool entryWritten =
        WriteDesktopFile(applications, kDesktopFileName, DesktopEntry(programPath));
    WriteDesktopFile(JoinPath(icons, "apps"), kProgramIconName, desktop::kProgramIcon);
    WriteDesktopFile(JoinPath(icons, "mimetypes"), kDefinitionIconName, desktop::kDefinitionIcon);

    if (typeWritten) RunTool("update-mime-database", mime);
    if (entryWritten) RunTool("update-desktop-database", applications);
    return typeWritten && entryWritten;
}

}  // namespace corvane::platform
