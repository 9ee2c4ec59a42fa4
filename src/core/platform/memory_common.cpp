/*
 * Computes physical memory figures from /proc/meminfo text and turns total and available amounts
 * into a rounded load percentage. Each wanted key is found by its own scan of the text, and values
 * in kB are scaled to bytes before the percentage is taken. Missing or unreadable MemTotal yields
 * an all-zero status.
 */
#include <algorithm>
#include <charconv>

#include "platform/memory.h"

namespace corvane::platform {
namespace {

// The value in kB of a "Key:   1234 kB" line, or -1.
std::int64_t MeminfoValue(std::string_view meminfo, std::string_view key) {
    // Scans line by line, and the first matching line decides; the key must be the whole name
    // before the colon.
    size_t at = 0;
    while (at < meminfo.size()) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos) end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != ':')
            continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        std::int64_t value = -1;
        // from_chars reads the leading digits and stops at " kB"; a line with no digits gives -1.
        const auto result = std::from_chars(line.data(), line.data() + line.size(), value);
        return result.ec == std::errc() && value >= 0 ? value : -1;
    }
    return -1;
}

}  // namespace

int MemoryLoadPercent(std::uint64_t total, std::uint64_t available) {
    if (total == 0) return 0;
    // Available is clamped so the subtraction cannot wrap; a total of 0 gives 0.
    if (available > total) available = total;
    // Adding total/2 rounds to the nearest percent: total 3, available 1 gives (200 + 1) / 3 = 67.
    return static_cast<int>(((total - available) * 100 + total / 2) / total);
}

MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo) {
    const std::int64_t total = MeminfoValue(meminfo, "MemTotal");
    if (total <= 0) return {};
    std::int64_t available = MeminfoValue(meminfo, "MemAvailable");
    // Without MemAvailable, the three older figures are summed, and any that are missing count as
    // 0.
    if (available < 0) {
        available = 0;
        for (const char* key : {"MemFree", "Buffers", "Cached"})
            available += std::max<std::int64_t>(MeminfoValue(meminfo, key), 0);
    }
    // The kB values become bytes, so MemTotal 8000000 gives 8192000000.
    const auto totalBytes = static_cast<std::uint64_t>(total) * 1024;
    const auto availableBytes = static_cast<std::uint64_t>(available) * 1024;
    return {totalBytes, MemoryLoadPercent(totalBytes, availableBytes)};
}

}  // namespace corvane::platform
