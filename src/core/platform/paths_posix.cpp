#include "platform/error.h"
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvane::platform {

bool PathsEqual(std::string_view a, std::string_view b) { return a == b; }

std::string PathKey(std::string_view path) { return std::string(path); }

bool IsQualifiedFolder(std::string_view path) {
    return !path.empty() && path.front() == kPathSeparator;
}

namespace {

// realpath() of a path that exists; empty when it fails.
std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return {};
    std::string result(resolved);
    std::free(resolved);
    return result;
}

}  // namespace

std::string ResolvedPath(std::string_view path) {
    std::string absolute;
    if (path.empty() || path.front() != '/') {
        std::vector<char> buffer(PATH_MAX);
        if (getcwd(buffer.data(), buffer.size())) absolute = buffer.data();
        absolute += '/';
    }
    absolute += path;

    // Component by component, so that ".." goes up from where a link led, as the system goes.
    std::string resolved;  // "" is the root folder
    bool missing = false;  // from here on nothing exists: the rest is taken by name
    size_t pos = 0;
    while (pos < absolute.size()) {
        size_t end = absolute.find('/', pos);
        if (end == std::string::npos) end = absolute.size();
        const std::string_view name(absolute.data() + pos, end - pos);
        pos = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            resolved.resize(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        std::string candidate = resolved + '/';
        candidate += name;
        struct stat st;
        if (!missing && lstat(candidate.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                std::string real = RealPath(candidate);
                if (!real.empty()) candidate = real == "/" ? std::string() : std::move(real);
            }
        } else {
            missing = true;
        }
        resolved = std::move(candidate);
    }
    return resolved;
}

std::string SystemErrorText(int code) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return strerror_r(code, buffer, sizeof buffer);
#else
    if (strerror_r(code, buffer, sizeof buffer) != 0) return "error " + std::to_string(code);
    return buffer;
#endif
}

}  // namespace corvane::platform
