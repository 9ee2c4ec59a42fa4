#pragma once

#include <cstdint>
#include <string_view>

namespace corvane::platform {

// The computer's physical memory as the About box shows it.
struct MemoryStatus {
    std::uint64_t totalPhysical = 0;  // bytes
    int memoryLoad = 0;               // percent of physical memory in use, 0..100
};

// Measured anew at each call (Windows: GlobalMemoryStatusEx; Linux: /proc/meminfo, memory in
// use being what is not available). All zero when the system does not tell.
MemoryStatus QueryMemoryStatus();

// The share of `total` that is not `available`, rounded to the nearest percent.
int MemoryLoadPercent(std::uint64_t total, std::uint64_t available);

// The figures of a /proc/meminfo text: MemTotal, and MemAvailable (or, from kernels before
// 3.14, MemFree + Buffers + Cached) for the load.
MemoryStatus MemoryStatusFromMeminfo(std::string_view meminfo);

}  // namespace corvane::platform
