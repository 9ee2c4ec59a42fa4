/*
 * Creates a uniquely named temporary folder and deletes it with its contents on destruction, and
 * reads and writes whole files. Paths stay UTF-8 strings and go through char8_t for
 * std::filesystem.
 */
#include "support/tempdir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace corvane::test {
namespace {

// Paths are UTF-8 in the program; std::filesystem takes a narrow string in the ANSI code page
// on Windows, so go through char8_t.
fs::path FromUtf8(std::string_view path) {
    return fs::path(std::u8string(path.begin(), path.end()));
}

std::string ToUtf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Adds owner permissions to the root and each entry below it so that remove_all can delete
// read-only entries; symlinks are skipped, and errors are ignored.
void MakeWritable(const fs::path& root) {
    std::error_code ec;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    if (!fs::is_directory(fs::symlink_status(root, ec))) return;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) continue;
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    // Names join the clock reading and a process-wide counter, as corvane-test-123456789-0;
    // create_directory fails on an existing name, so a clash tries the next counter value, up to
    // 100 times.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "corvane-test-" << stamp << '-' << counter++;
        const fs::path candidate = fs::temp_directory_path() / name.str();
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_path = ToUtf8(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    MakeWritable(FromUtf8(m_path));
    std::error_code ec;
    // The error code keeps the destructor from throwing.
    fs::remove_all(FromUtf8(m_path), ec);
}

std::string TempDir::operator/(std::string_view relative) const {
    std::string native(relative);
    std::replace(native.begin(), native.end(), '/', platform::kPathSeparator);
    return platform::JoinPath(m_path, native);
}

void WriteFile(const std::string& path, std::string_view bytes) {
    const fs::path p = FromUtf8(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This check catches both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(FromUtf8(path), std::ios::binary);
    std::ostringstream out;
    // An unreadable file makes this insertion copy nothing, so the result is empty, as for an
    // empty file.
    out << in.rdbuf();
    return out.str();
}

}  // namespace corvane::test
