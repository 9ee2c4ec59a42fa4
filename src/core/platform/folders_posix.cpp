/*
 * Finds the home, documents and program folders on POSIX systems and answers folder and file
 * existence with stat. The documents folder comes from XDG_DOCUMENTS_DIR in user-dirs.dirs when
 * that names an absolute folder other than home, and otherwise is home plus "Documents". stat
 * follows links, so a link counts as what it points to.
 */
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace corvane::platform {
namespace {

std::string HomeFolder() {
    // A non-empty HOME wins; the passwd entry is the fallback, and the result is empty when
    // neither gives a folder.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs, with $HOME expanded; empty when unset.
std::string XdgDocumentsFolder(const std::string& home) {
    // The configuration folder is XDG_CONFIG_HOME, else ~/.config; with neither, there is nothing
    // to read.
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (!home.empty())
        config = home + "/.config";
    else
        return {};
    std::vector<std::string> lines;
    try {
        // Any exception while reading or splitting the file, such as a missing file, means no
        // setting.
        lines = SplitTextLines(ReadWholeFile(config + "/user-dirs.dirs"));
    } catch (const std::exception&) {
        return {};
    }
    const std::string key = "XDG_DOCUMENTS_DIR=";
    for (const auto& line : lines) {
        // The first line that starts with the key decides; a commented-out "#XDG_DOCUMENTS_DIR="
        // does not match.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // "\"$HOME/Docs\"" loses its quotes, then its leading $HOME is expanded: "/home/u/Docs".
        // Only a leading $HOME is replaced.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // A value that is empty or not absolute after expansion gives no folder.
        if (value.empty() || value.front() != '/') return {};
        // A documents folder set to the home folder itself means "none of its own".
        if (DropTrailingSeparator(value) == DropTrailingSeparator(home)) return {};
        return DropTrailingSeparator(value);
    }
    return {};
}

}  // namespace

std::string DocumentsFolder() {
    const std::string home = HomeFolder();
    if (std::string xdg = XdgDocumentsFolder(home); !xdg.empty()) return xdg;
    if (home.empty()) return {};
    return JoinPath(DropTrailingSeparator(home), "Documents");
}

std::string ProgramFolder() { return DocumentsFolder() + kPathSeparator + "Corvane"; }

bool DirectoryExists(std::string_view path) {
    struct stat st {};
    return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(std::string_view path) {
    struct stat st {};
    return stat(std::string(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CreateFolder(std::string_view path) {
    // Mode 0777 is narrowed by the process umask; the call fails if the folder already exists or
    // its parent is missing.
    return mkdir(std::string(path).c_str(), 0777) == 0;
}

}  // namespace corvane::platform
