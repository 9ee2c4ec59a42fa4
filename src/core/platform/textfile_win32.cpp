#include <atomic>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

std::string LastErrorText() {
    return SystemErrorText(static_cast<int>(GetLastError()));
}

class Handle {
public:
    explicit Handle(HANDLE h) : m_handle(h) {}
    ~Handle() {
        if (valid()) CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    bool close() {
        const bool ok = CloseHandle(m_handle) != 0;
        m_handle = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_handle;
};

}  // namespace

std::string ToSystemCodePage(std::string_view utf8) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8 || utf8.empty()) return std::string(utf8);
    const std::wstring wide = Wide(utf8);
    // No best-fit mapping: it would turn a path into another, valid one ("Ŝ" into "S");
    // a '?' cannot name a file, so a path that does not fit fails instead of going astray.
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const char defaultChar = '?';
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, &defaultChar, &usedDefault);
    if (n <= 0) return std::string(utf8.size(), '?');
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                        n, &defaultChar, &usedDefault);
    return bytes;
}

std::string FromSystemCodePage(std::string_view bytes) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8 || bytes.empty()) return std::string(bytes);
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::string(bytes);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return Narrow(wide);
}

// Windows: a new file takes the permissions that its folder passes on (the documents folder is
// the user's own); NewFileAccess has nothing to add there.
void WriteFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess) {
    static std::atomic<unsigned> counter{0};
    const std::wstring target = Wide(path);
    // Windows refuses to replace a read-only file; Wine's MoveFileExW replaces it all the same.
    if (const DWORD attributes = GetFileAttributesW(target.c_str());
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        throw FileError(path, SystemErrorText(ERROR_ACCESS_DENIED));
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(counter++);
        created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    Handle file(created);
    if (!file.valid()) throw FileError(path, LastErrorText());
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file.get(), data, chunk, &written, nullptr)) {
            const std::string reason = LastErrorText();
            file.close();
            DeleteFileW(temp.c_str());
            throw FileError(path, reason);
        }
        data += written;
        left -= written;
    }
    // The handle is closed before the temporary file is deleted: Windows deletes no file that
    // is still open without shared delete access.
    if (!FlushFileBuffers(file.get())) {
        const std::string reason = LastErrorText();
        file.close();
        DeleteFileW(temp.c_str());
        throw FileError(path, reason);
    }
    if (!file.close()) {
        const std::string reason = LastErrorText();
        DeleteFileW(temp.c_str());
        throw FileError(path, reason);
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const std::string reason = LastErrorText();
        DeleteFileW(temp.c_str());
        throw FileError(path, reason);
    }
}

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    Handle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) throw FileError(path, LastErrorText());
    // A pipe or a device could block the read or never end it.
    if (GetFileType(file.get()) != FILE_TYPE_DISK) throw FileError(path, "not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) && static_cast<ULONGLONG>(size.QuadPart) > maxBytes)
        throw FileError(path, tooLarge);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr))
            throw FileError(path, LastErrorText());
        if (n == 0) break;
        // The file may grow while it is read.
        if (n > maxBytes - bytes.size()) throw FileError(path, tooLarge);
        bytes.append(buffer, n);
    }
    return bytes;
}

}  // namespace corvane::platform
