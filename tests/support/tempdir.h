#pragma once

#include <string>
#include <string_view>

namespace corvane::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// (read-only entries included) when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + separator + relative. Relative paths are written with '/', which becomes the
    // platform's separator, so that they match the paths the program builds.
    std::string operator/(std::string_view relative) const;

private:
    std::string m_path;
};

// Writes a file with the given bytes, creating missing parent folders.
void WriteFile(const std::string& path, std::string_view bytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace corvane::test
