#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

}  // namespace

// The freedesktop counterpart of the Windows keys, for the current user: the MIME type of
// *.cvd, a desktop entry that opens such files with this program, and their icons.
bool RegisterFileType(const std::string& programPath) {
    const std::string dataHome = DataHome();
    if (dataHome.empty()) return false;
    const std::string mime = JoinPath(dataHome, "mime");
    const std::string applications = JoinPath(dataHome, "applications");
    const std::string icons =
        JoinPath(JoinPath(JoinPath(dataHome, "icons"), "hicolor"), "scalable");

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
