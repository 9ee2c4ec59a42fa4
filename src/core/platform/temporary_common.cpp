/*
 * Builds and recognises the temporary file names described in the header and judges which are
 * stale. WriterOf parses a name into its writer's process id: 0 for the form without an id, or -1
 * for no match. Both predicates work from that value.
 */
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/temporary.h"

namespace corvane::platform {
namespace {

constexpr std::string_view kPrefix = ".corvane-";
constexpr std::string_view kSuffix = ".tmp";

bool Hex(std::string_view digits) {
    if (digits.size() != 16) return false;
    for (const char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The process id in a temporary name; 0 for the names of earlier versions (no id), -1 for a
// name that is no temporary name.
long long WriterOf(std::string_view name) {
    // The shortest accepted name is prefix, 16 digits and suffix: 29 characters.
    if (name.size() < kPrefix.size() + 16 + kSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return -1;
    std::string_view middle =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (Hex(middle)) return 0;
    const size_t dash = middle.find('-');
    // At most 10 decimal digits may come before the dash; ".corvane-1234-00000000000000ff.tmp"
    // gives 1234. An id of 0 counts as no temporary name.
    if (dash == std::string_view::npos || dash == 0 || dash > 10 || !Hex(middle.substr(dash + 1)))
        return -1;
    long long id = 0;
    for (const char c : middle.substr(0, dash)) {
        if (c < '0' || c > '9') return -1;
        id = id * 10 + (c - '0');
    }
    return id > 0 ? id : -1;
}

}  // namespace

std::string NewTemporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    const auto seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter keeps two calls in the same clock tick apart. "%016llx" prints 16 lowercase
    // digits, the form Hex accepts.
    const std::uint64_t value = (seed * 0x9E3779B97F4A7C15ull) ^ counter.fetch_add(1);
    char name[64];
    std::snprintf(name, sizeof name, ".corvane-%lu-%016llx.tmp", CurrentProcessId(),
                  static_cast<unsigned long long>(value));
    return name;
}

bool IsTemporaryName(std::string_view name) {
    return WriterOf(name) >= 0;
}

bool IsStaleTemporaryName(std::string_view name) {
    const long long writer = WriterOf(name);
    if (writer < 0) return false;
    // Names without an id are always stale; a name carrying this process's own id is stale as
    // well.
    if (writer == 0) return true;
    const auto id = static_cast<unsigned long>(writer);
    return id == CurrentProcessId() || !ProcessRunning(id);
}

}  // namespace corvane::platform
