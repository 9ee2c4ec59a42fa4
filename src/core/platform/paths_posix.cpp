#include "platform/error.h"
#include "platform/paths.h"

#include <cstring>

namespace corvane::platform {

bool PathsEqual(std::string_view a, std::string_view b) { return a == b; }

std::string PathKey(std::string_view path) { return std::string(path); }

bool IsQualifiedFolder(std::string_view path) {
    return !path.empty() && path.front() == kPathSeparator;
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
