/*
 * Reads and sets a path's modification time as nanoseconds since 1970 through stat and utimensat;
 * UTIME_OMIT leaves the access time as it is.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

#include "support/filetime.h"

namespace corvane::test {

std::int64_t LastWriteTimeNs(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot read the time of " + path);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void SetLastWriteTimeNs(const std::string& path, std::int64_t nanoseconds) {
    std::int64_t seconds = nanoseconds / 1000000000;
    std::int64_t rest = nanoseconds % 1000000000;
    // Division truncates toward zero, so -1 ns gives 0 s and rest -1; this turns it into -1 s plus
    // 999999999 ns, as timespec needs.
    if (rest < 0) {
        rest += 1000000000;
        --seconds;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {static_cast<time_t>(seconds), static_cast<long>(rest)}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

}  // namespace corvane::test
