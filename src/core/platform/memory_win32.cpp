#include "platform/memory.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace corvane::platform {

MemoryStatus QueryMemoryStatus() {
    // GlobalMemoryStatus would report at most 4 GB to a 32-bit program.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return {};
    return {status.ullTotalPhys, static_cast<int>(status.dwMemoryLoad)};
}

}  // namespace corvane::platform
