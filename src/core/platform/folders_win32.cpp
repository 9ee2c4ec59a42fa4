/*
 * Supplies the Windows forms of the folder queries: the documents folder from the shell's
 * CSIDL_PERSONAL location, the program folder beneath it, existence checks that follow links to
 * their targets, and single-level folder creation.
 */
#include <shlobj.h>

#include "platform/folders.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

// The attributes of what the path names, a link followed to its target.
DWORD TargetAttributes(std::string_view path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Entries that are not reparse points are answered by GetFileAttributesW alone.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return attributes;
    // Without FILE_FLAG_OPEN_REPARSE_POINT, the open follows the link, so the attributes are the
    // target's; a dangling link gives INVALID_FILE_ATTRIBUTES.
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return ok ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string DocumentsFolder() {
    wchar_t buffer[MAX_PATH] = {};
    // A failed shell lookup gives an empty string, which callers take as unknown.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        return {};
    return Narrow(buffer);
}

std::string ProgramFolder() {
    return DocumentsFolder() + "\\Corvane";
}

bool DirectoryExists(std::string_view path) {
    const DWORD attributes = TargetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(std::string_view path) {
    const DWORD attributes = TargetAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(std::string_view path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

}  // namespace corvane::platform
