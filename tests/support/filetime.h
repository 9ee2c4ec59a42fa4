#pragma once

#include <cstdint>
#include <string>

namespace corvane::test {

// The last-write time of a file or folder in nanoseconds since 1970-01-01 00:00 UTC, read and
// set through the system's own calls (std::filesystem keeps whole seconds only with MinGW).
// Windows keeps 100 ns steps. Both throw std::runtime_error on failure.
std::int64_t LastWriteTimeNs(const std::string& path);
void SetLastWriteTimeNs(const std::string& path, std::int64_t nanoseconds);

}  // namespace corvane::test
