#pragma once
// Helpers for the tests of Windows-only rules (compiled for Windows only).

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/utf.h"
#include "support/tempdir.h"

namespace corvane::test {

inline std::wstring W(const std::string& utf8) {
    const std::u16string wide = platform::Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

inline DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(W(path).c_str());
}

inline bool SetAttributes(const std::string& path, DWORD attributes) {
    return SetFileAttributesW(W(path).c_str(), attributes) != 0;
}

inline bool RunningOnWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

inline std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A drive letter whose root is an empty folder, for the rules of drive roots. Windows: a
// substitute drive (DefineDosDeviceW) for a temporary folder. Wine does not route file access
// through such a definition; there test.sh maps a drive (CORVANE_TEST_DRIVE, "T:") to an empty
// folder. drive() is empty when neither is available.
class TestDrive {
public:
    TestDrive() {
        if (std::string given = Environment("CORVANE_TEST_DRIVE"); !given.empty()) {
            if (Attributes(given + "\\") != INVALID_FILE_ATTRIBUTES) m_drive = given;
            return;
        }
        const DWORD used = GetLogicalDrives();
        for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
            if (used & (1u << (letter - L'A'))) continue;
            const std::wstring name{letter, L':'};
            if (!DefineDosDeviceW(0, name.c_str(), W(m_folder.path()).c_str())) return;
            if (GetFileAttributesW((name + L"\\").c_str()) == INVALID_FILE_ATTRIBUTES) {
                DefineDosDeviceW(DDD_REMOVE_DEFINITION, name.c_str(), nullptr);
                return;
            }
            m_drive = std::string{static_cast<char>(letter), ':'};
            m_defined = true;
            return;
        }
    }
    ~TestDrive() {
        if (m_drive.empty()) return;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(W(m_drive + "\\"), ec)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            std::filesystem::remove_all(entry.path(), ec);
        }
        if (m_defined) DefineDosDeviceW(DDD_REMOVE_DEFINITION, W(m_drive).c_str(), nullptr);
    }
    TestDrive(const TestDrive&) = delete;
    TestDrive& operator=(const TestDrive&) = delete;

    // "T:", without a backslash; empty when there is no test drive.
    const std::string& drive() const { return m_drive; }

private:
    TempDir m_folder;
    std::string m_drive;
    bool m_defined = false;
};

// A folder reached through a network path, "\\server\share\...", in which tests may create
// folders: CORVANE_TEST_SHARE (test.sh gives Wine one), else the administrative share of the
// drive that holds `local` when it answers; empty otherwise.
inline std::string TestShareFolder(const std::string& local) {
    if (std::string given = Environment("CORVANE_TEST_SHARE"); !given.empty()) return given;
    if (RunningOnWine() || local.size() < 3 || local[1] != ':') return {};
    const std::string folder = std::string("\\\\localhost\\") + local[0] + "$" + local.substr(2);
    return Attributes(folder) != INVALID_FILE_ATTRIBUTES ? folder : std::string();
}

// A drive letter that is not present, as "Q:"; empty when all are taken.
inline std::string AbsentDrive() {
    const DWORD used = GetLogicalDrives();
    for (char letter = 'Z'; letter >= 'A'; --letter)
        if (!(used & (1u << (letter - 'A')))) return std::string{letter, ':'};
    return {};
}

}  // namespace corvane::test
