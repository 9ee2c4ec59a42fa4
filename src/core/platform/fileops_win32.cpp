/*
 * Carries out file copy, move and delete, folder creation, removal and attribute copying, and
 * timestamp-granularity and process checks on Windows. A copy onto an existing file first writes a
 * temporary copy beside the target and then renames it over the target, so a failed copy leaves
 * the old target as it was; a new target is copied in place. Before anything is written, the
 * target is refused if it is a folder, carries a protected attribute, or is the source itself
 * (same volume serial and file index). Failures report through the optional reason string via
 * Fail: either a system error's text or a fixed message.
 */
#include <atomic>
#include <chrono>
#include <cstdio>

#include "platform/error.h"
#include "platform/fileops.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/temporary.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

// Turns a Win32 error code into text when a reason is wanted; it always returns false so callers
// can write `return Fail(...)` or `ok || Fail(...)`.
bool Fail(std::string* reason, DWORD code) {
    if (reason) *reason = SystemErrorText(static_cast<int>(code));
    return false;
}

// For failures that have no system error code behind them.
bool Fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

// Windows' CopyFileW refuses to overwrite these; Wine's overwrites a read-only target all the
// same, so the check is made here.
constexpr DWORD kProtected =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// The folder part of a path; Windows takes '/' as a separator too.
std::string_view FolderOf(std::string_view path) {
    // Splits at either separator: "C:\a/b.txt" gives "C:\a", a bare name gives "", and "\x" gives
    // "" because the separator sits at index 0.
    const auto pos = path.find_last_of("\\/");
    return pos == std::string_view::npos ? std::string_view() : path.substr(0, pos);
}

std::wstring TemporaryName(const std::string& to) {
    const std::string name = NewTemporaryName();
    // A target with no separator gets the bare temporary name, which resolves against the current
    // folder just as `to` does.
    if (to.find_first_of("\\/") == std::string::npos) return Wide(name);
    // Keeps the temporary file in the target's folder ("D:\x\y.txt" gives "D:\x\" + name), so the
    // final MoveFileExW stays a rename on one volume.
    return Wide(std::string(FolderOf(to)) + '\\' + name);
}

// Removes a file that this code wrote; a copy may carry the read-only attribute of its source.
void Discard(const std::wstring& path) {
    // The attributes are cleared first because DeleteFileW fails on a read-only file; this is best
    // effort, and neither result is checked.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
}

bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Only attribute access with full sharing, so files that others hold open can still be
    // identified; FILE_FLAG_BACKUP_SEMANTICS lets folders open too.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    return ok != 0;
}

// Paths count as the same file only when the volume serial and both halves of the file index
// match, which catches hard links and different spellings; if either path cannot be opened, the
// answer is false.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return Identity(a, x) && Identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// Copies `from` under a fresh temporary name beside `to` (CopyFileW: data, last-write time and
// attributes); returns the name, or "" with the error in GetLastError.
std::wstring WriteTemporaryCopy(const std::wstring& from, const std::string& to) {
    // Only a name collision leads to another try, and any other error returns at once; after 16
    // collisions, ERROR_FILE_EXISTS is set so the caller's GetLastError still means something.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::wstring temp = TemporaryName(to);
        if (CopyFileExW(from.c_str(), temp.c_str(), nullptr, nullptr, nullptr,
                        COPY_FILE_FAIL_IF_EXISTS))
            return temp;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return {};
    }
    SetLastError(ERROR_FILE_EXISTS);
    return {};
}

// The length of the server and share part of a network path ("\\server\share",
// "\\?\UNC\server\share"); 0 for other paths. A server or a share cannot be created.
size_t NetworkRootLength(std::string_view path) {
    size_t start = 0;
    // rfind(prefix, 0) == 0 is a prefix test. "\\?\UNC\" is 8 characters long, and a plain "\\?\"
    // path such as "\\?\D:\x" is not a network path.
    if (path.rfind("\\\\?\\UNC\\", 0) == 0)
        start = 8;
    else if (path.rfind("\\\\", 0) == 0 && path.rfind("\\\\?\\", 0) != 0)
        start = 2;
    else
        return 0;
    // "\\srv\share\dir": the server ends at index 5, the share's separator is at 11, and 11 is
    // returned, covering "\\srv\share". "\\srv" or "\\srv\share" alone gives the whole length.
    const size_t server = path.find('\\', start);
    if (server == std::string_view::npos) return path.size();
    const size_t share = path.find('\\', server + 1);
    return share == std::string_view::npos ? path.size() : share;
}

// Why `to` may not be overwritten; 0 when it may.
DWORD RefusalOf(DWORD targetAttributes) {
    // The same refusal CopyFileW gives on Windows, so the Wine behaviour described above cannot
    // overwrite a folder or a protected file.
    if (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
    if (targetAttributes & kProtected) return ERROR_ACCESS_DENIED;
    return 0;
}

}  // namespace

bool FileCopy(const std::string& from, const std::string& to, std::string* reason, std::string_view,
              OldDataDeleter*) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    // The source must exist and must not be a folder; the error from the attribute query is passed
    // on as it is.
    const DWORD sourceAttributes = GetFileAttributesW(source.c_str());
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES) return Fail(reason, GetLastError());
    if (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(reason, ERROR_ACCESS_DENIED);

    DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only a missing target leads to the in-place copy; other failures, such as access denied
        // on the path, stop here.
        if (error != ERROR_FILE_NOT_FOUND) return Fail(reason, error);
        // A new file is written in place: CopyFileW removes what it wrote when it fails.
        if (CopyFileExW(source.c_str(), target.c_str(), nullptr, nullptr, nullptr,
                        COPY_FILE_FAIL_IF_EXISTS))
            return true;
        // COPY_FILE_FAIL_IF_EXISTS turns a race with another creator into ERROR_FILE_EXISTS, which
        // falls through to the replacement path below with fresh attributes.
        const DWORD copyError = GetLastError();
        if (copyError != ERROR_FILE_EXISTS && copyError != ERROR_ALREADY_EXISTS)
            return Fail(reason, copyError);
        // Created by someone else meanwhile: treat it as a replacement.
        targetAttributes = GetFileAttributesW(target.c_str());
        if (targetAttributes == INVALID_FILE_ATTRIBUTES) return Fail(reason, GetLastError());
    }
    // Checked before anything is written, so a refused target has no temporary file left beside
    // it.
    if (const DWORD refusal = RefusalOf(targetAttributes)) return Fail(reason, refusal);
    if (SameFile(source, target)) return Fail(reason, "source and target are the same file");

    // The temporary file takes the source's data, last-write time and attributes; `to` (narrow) is
    // passed so the temporary name is built from the same spelling.
    const std::wstring temp = WriteTemporaryCopy(source, to);
    if (temp.empty()) return Fail(reason, GetLastError());
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // The error is saved before Discard, whose own calls would overwrite GetLastError.
        const DWORD error = GetLastError();
        Discard(temp);
        return Fail(reason, error);
    }
    return true;
}

bool FileMove(const std::string& from, const std::string& to, std::string* reason,
              bool replaceOlder, std::string_view) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    // A plain rename with no flags fails when the target exists or lies on another volume; those
    // two errors pick the paths below.
    if (MoveFileExW(source.c_str(), target.c_str(), 0)) return true;
    const DWORD error = GetLastError();
    // Only on a name collision, and only when the caller asks for older targets to be replaced.
    if (replaceOlder && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        // Onto an older file of the same name: replaced, unless it is protected or not older.
        WIN32_FILE_ATTRIBUTE_DATA sourceData{};
        WIN32_FILE_ATTRIBUTE_DATA targetData{};
        // Both sets of attributes are read for the refusal check and for the last-write times
        // compared below.
        if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &sourceData) ||
            !GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &targetData))
            return Fail(reason, GetLastError());
        if (const DWORD refusal = RefusalOf(targetData.dwFileAttributes))
            return Fail(reason, refusal);
        if (SameFile(source, target)) return Fail(reason, "source and target are the same file");
        // Only a strictly older target is replaced. For example, equal times give 0 and fail; a
        // target written one second before the source gives -1 and is replaced.
        if (CompareFileTime(&targetData.ftLastWriteTime, &sourceData.ftLastWriteTime) >= 0)
            return Fail(reason, "the target file is not older");
        // MOVEFILE_COPY_ALLOWED lets the replacement go ahead even when the two paths are on
        // different volumes.
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
            return true;
        return Fail(reason, GetLastError());
    }
    // Any error other than a different volume ends the move with that error.
    if (error != ERROR_NOT_SAME_DEVICE) return Fail(reason, error);

    // Another volume: copy under a temporary name, give it its name, then delete the source.
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Fail(reason, ERROR_ALREADY_EXISTS);
    // With the existing target rejected just above, a cross-volume move never overwrites anything.
    const std::wstring temp = WriteTemporaryCopy(source, to);
    if (temp.empty()) return Fail(reason, GetLastError());
    // No replace flag, so a target created meanwhile makes this fail and the temporary copy is
    // removed.
    if (!MoveFileExW(temp.c_str(), target.c_str(), 0)) {
        const DWORD moveError = GetLastError();
        Discard(temp);
        return Fail(reason, moveError);
    }
    // If the source cannot be deleted, the new copy at the target is removed again so the file
    // does not end up in both places, and the delete error is returned.
    if (!DeleteFileW(source.c_str())) {
        const DWORD deleteError = GetLastError();
        Discard(target);
        return Fail(reason, deleteError);
    }
    return true;
}

bool ClearFileAttributes(const std::string& path, std::string_view) {
    // FILE_ATTRIBUTE_NORMAL clears read-only, hidden, system and archive in one call.
    return SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool FileDelete(const std::string& path, std::string* reason, std::string_view) {
    const std::wstring wide = Wide(path);
    // DeleteFileW is tried first; the attributes are looked at only after it fails.
    if (DeleteFileW(wide.c_str())) return true;
    const DWORD error = GetLastError();
    // A folder link (symbolic link or junction) goes as a folder does; what it leads to stays.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Applies only to folder reparse points; a plain folder still fails with DeleteFileW's own
    // error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return RemoveDirectoryW(wide.c_str()) != 0 || Fail(reason, GetLastError());
    return Fail(reason, error);
}

bool ForceDirectories(const std::string& path, std::string* reason, std::string_view) {
    // "C:\a\b\" becomes "C:\a\b"; an input that comes out empty is rejected as an invalid name.
    const std::string folder = DropTrailingSeparator(path);
    if (folder.empty()) return Fail(reason, ERROR_INVALID_NAME);
    // A drive ("D:", "\\?\D:") is there or not; it cannot be created.
    const std::string_view local =
        std::string_view(folder).substr(folder.rfind("\\\\?\\", 0) == 0 ? 4 : 0);
    // The test uses "D:\" because "D:" alone names the drive's current folder, not its root.
    if (local.size() == 2 && local[1] == ':')
        return DirectoryExists(folder + '\\') || Fail(reason, ERROR_PATH_NOT_FOUND);
    // Wine would make a server or a share a folder of its own; Windows cannot.
    if (folder.size() <= NetworkRootLength(folder))
        return DirectoryExists(folder) || Fail(reason, ERROR_BAD_NETPATH);
    const std::wstring wide = Wide(folder);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // Something already has this name: success only if it is a folder (links followed), otherwise
    // ERROR_DIRECTORY.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return DirectoryExists(folder) || Fail(reason, ERROR_DIRECTORY);
    // Parents are created first by recursion: "C:\a\b" recurses to "C:\a", then to "C:", where the
    // drive test ends it.
    const std::string_view parent = FolderOf(folder);
    if (!parent.empty() && parent != "\\" && !ForceDirectories(std::string(parent), reason))
        return false;
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    // Another process may have created the folder between the check and this call; that counts as
    // success when it is a folder.
    if (error == ERROR_ALREADY_EXISTS && DirectoryExists(folder)) return true;
    return Fail(reason, error);
}

bool RemoveDir(const std::string& path, std::string* reason, std::string_view) {
    // RemoveDirectoryW removes only an empty folder; anything else fails with its error text.
    return RemoveDirectoryW(Wide(path).c_str()) != 0 || Fail(reason, GetLastError());
}

bool CopyFolderAttributes(const std::string& from, const std::string& to) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Both paths must be existing folders; otherwise nothing is changed and false is returned.
    if (!GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &data) ||
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (targetAttributes == INVALID_FILE_ATTRIBUTES ||
        !(targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;

    // Opening with FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened for attribute
    // writes.
    const HANDLE handle = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Only the last-write time is copied; the null arguments leave the creation and access times
    // as they are.
    const bool timed = SetFileTime(handle, nullptr, nullptr, &data.ftLastWriteTime) != 0;
    CloseHandle(handle);
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD wanted = data.dwFileAttributes & kSettable;
    bool attributed = true;
    // Attributes are written only when the settable bits differ. A source with none of them passes
    // FILE_ATTRIBUTE_NORMAL, since a value of 0 would not clear them.
    if ((targetAttributes & kSettable) != wanted)
        attributed =
            SetFileAttributesW(target.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL) != 0;
    // The attribute step runs even when the time could not be set; the result is true only if both
    // steps succeeded.
    return timed && attributed;
}

std::int64_t TimeGranularityMs(const std::string& folder, bool) {
    // The volume's file system tells it: FAT keeps 2 seconds, exFAT 10 milliseconds, NTFS and
    // ReFS 100 nanoseconds.
    std::wstring root(MAX_PATH + 1, L'\0');
    // GetVolumePathNameW gives the mount root of the folder (such as "C:\"), which
    // GetVolumeInformationW needs. Any failure returns 0, the same value as a fine-grained file
    // system.
    if (!GetVolumePathNameW(Wide(folder).c_str(), root.data(), MAX_PATH + 1)) return 0;
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name,
                               MAX_PATH + 1))
        return 0;
    const std::wstring type(name);
    if (type == L"FAT" || type == L"FAT32") return 2000;
    if (type == L"exFAT") return 10;
    return 0;
}

bool ProcessRunning(unsigned long id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // OpenProcess fails for an id with no process, but access denied means the process exists and
    // cannot be opened, so it counts as running.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    // A zero-timeout wait: WAIT_TIMEOUT means not yet signalled, so still running; a process that
    // has exited but is still referenced is signalled and counts as not running.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

unsigned long CurrentProcessId() {
    return GetCurrentProcessId();
}

ReuseFolderHandles::ReuseFolderHandles() = default;
ReuseFolderHandles::~ReuseFolderHandles() = default;

struct OldDataDeleter::Queue {};
OldDataDeleter::OldDataDeleter() = default;
OldDataDeleter::~OldDataDeleter() = default;
void OldDataDeleter::Finish() {}

}  // namespace corvane::platform
