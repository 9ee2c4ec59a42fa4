#pragma once

#include <stdexcept>
#include <string>

namespace corvane::platform {

// A failure that a user can meet: it names the file and says why in words.
class FileError : public std::runtime_error {
public:
    FileError(std::string path, const std::string& reason)
        : std::runtime_error(path + ": " + reason), m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The system's text for an error number of the platform (errno or GetLastError).
std::string SystemErrorText(int code);

}  // namespace corvane::platform
