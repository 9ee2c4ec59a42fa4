#include <sys/sysinfo.h>

#include <fstream>
#include <sstream>

#include "platform/memory.h"

namespace corvane::platform {

MemoryStatus QueryMemoryStatus() {
    std::ifstream file("/proc/meminfo");
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        const MemoryStatus status = MemoryStatusFromMeminfo(text.str());
        if (status.totalPhysical > 0) return status;
    }
    // Without /proc: sysinfo knows no page cache, so the load reads higher than it is.
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return {};
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    const std::uint64_t total = info.totalram * unit;
    const std::uint64_t available = (info.freeram + info.bufferram) * unit;
    return {total, MemoryLoadPercent(total, available)};
}

}  // namespace corvane::platform
