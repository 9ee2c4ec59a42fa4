#include "platform/folders.h"

#include <filesystem>

namespace corvane::platform {

bool CreateFolderPath(std::string_view path) {
    if (path.empty()) return false;
    // Through char8_t so that Windows takes the UTF-8 text as UTF-8, not as the ANSI code page.
    const std::filesystem::path folder(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace corvane::platform
