#include <atomic>

#include "platform/error.h"
#include "platform/walk.h"
#include "platform/win32.h"

namespace corvane::platform {

namespace {

// FILETIME counts 100 ns from 1601-01-01 UTC.
std::int64_t MillisecondsOf(const FILETIME& time) {
    constexpr std::int64_t kTicksTo1970 = 116444736000000000;
    const auto ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) -
        kTicksTo1970;
    // Towards the past also before 1970.
    return ticks >= 0 ? ticks / 10000 : -((-ticks + 9999) / 10000);
}

std::uint64_t SizeOf(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The stamp of what a symbolic link leads to; false, with the error, when it cannot be opened.
bool LinkTargetStamp(const std::wstring& path, FileStamp& stamp, bool& isFolder) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok) return false;
    isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    stamp = {SizeOf(info.nFileSizeHigh, info.nFileSizeLow), MillisecondsOf(info.ftLastWriteTime)};
    return true;
}

// A symbolic link or a junction. Other reparse points (cloud placeholders, deduplicated
// files) hold their own data. Wine reports a link of the host's file system as a reparse
// point without a tag.
bool IsLink(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT || tag == 0);
}

// A path to open a folder itself by: "D:" alone means the current folder of drive D.
std::wstring FolderHandlePath(const std::wstring& path) {
    if (path.size() == 2 && path[1] == L':') return path + L'\\';
    if (path.empty()) return L"\\";
    return path;
}

}  // namespace

struct FolderReader::Impl {
    std::wstring path;
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    bool pending = false;  // `data` holds an entry not yet returned
    bool open = false;
    bool ended = false;
    bool complete = false;
    DWORD error = 0;
    FolderId id;

    void Open(const std::string& utf8Path) {
        path = Wide(utf8Path);
        // Every entry, with or without a dot in its name; the system's short names are not needed.
        const std::wstring pattern = path + L"\\*.*";
        find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            // A drive root without entries has no "." either.
            if (GetLastError() != ERROR_FILE_NOT_FOUND) {
                error = GetLastError();
                return;
            }
        } else {
            pending = true;
        }
        const HANDLE handle =
            CreateFileW(FolderHandlePath(path).c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        if (handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info)) {
            if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                CloseHandle(handle);
                Close();
                error = ERROR_DIRECTORY;
                return;
            }
            id = {info.dwVolumeSerialNumber, SizeOf(info.nFileIndexHigh, info.nFileIndexLow)};
        } else {
            if (find == INVALID_HANDLE_VALUE) {  // neither listed nor opened: missing
                error = GetLastError();
                return;
            }
            // Listed but not opened: an identity of its own, so that it is never taken for a
            // folder further up. A cycle through such folders still ends at the path limit.
            static std::atomic<std::uint64_t> unknown{0};
            id = {~std::uint64_t{0}, unknown++};
        }
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        open = true;
    }

    void Close() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        find = INVALID_HANDLE_VALUE;
        pending = false;
    }

    ~Impl() { Close(); }
};

FolderReader::FolderReader(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    m_impl->Open(path);
}

FolderReader::FolderReader(const FolderReader& parent, std::string_view, const std::string& path)
    : m_impl(std::make_unique<Impl>()) {
    if (parent.ok()) m_impl->Open(path);
}

FolderReader::~FolderReader() = default;

bool FolderReader::ok() const {
    return m_impl->open;
}

FolderId FolderReader::id() const {
    return m_impl->id;
}

FolderAttributes FolderReader::attributes() const {
    return {};
}

bool FolderReader::complete() const {
    return m_impl->complete;
}

std::string FolderReader::failure() const {
    return m_impl->error ? SystemErrorText(static_cast<int>(m_impl->error)) : std::string();
}

bool FolderReader::Next(DirEntry& entry) {
    Impl& d = *m_impl;
    if (!d.open || d.ended) return false;
    for (;;) {
        if (!d.pending) {
            // Without a search handle the folder is a drive root without entries.
            const bool more = d.find != INVALID_HANDLE_VALUE && FindNextFileW(d.find, &d.data);
            if (!more) {
                const DWORD error = GetLastError();
                d.complete = d.find == INVALID_HANDLE_VALUE || error == ERROR_NO_MORE_FILES;
                if (!d.complete) d.error = error;
                d.ended = true;
                d.Close();
                return false;
            }
        }
        d.pending = false;
        const WIN32_FIND_DATAW& data = d.data;
        const wchar_t* name = data.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0))) continue;
        entry.name = Narrow(name);
        entry.stamp = {};
        const DWORD attributes = data.dwFileAttributes;
        entry.link = IsLink(attributes, data.dwReserved0);
        if (attributes & FILE_ATTRIBUTE_SYSTEM) {
            entry.kind = EntryKind::Other;
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            entry.kind = EntryKind::Folder;
        } else {
            entry.kind = EntryKind::File;
            entry.stamp = {SizeOf(data.nFileSizeHigh, data.nFileSizeLow),
                           MillisecondsOf(data.ftLastWriteTime)};
            // The listing tells of a symbolic link itself; a link that leads somewhere is
            // compared, like what a copy makes of it, by its target.
            if (entry.link) {
                FileStamp target;
                bool isFolder = false;
                if (LinkTargetStamp(d.path + L'\\' + name, target, isFolder) && !isFolder)
                    entry.stamp = target;
            }
        }
        return true;
    }
}

bool LookupFile(const std::string& path, FileStamp& stamp) {
    const std::wstring wide = Wide(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM)) return false;
    stamp = {SizeOf(data.nFileSizeHigh, data.nFileSizeLow), MillisecondsOf(data.ftLastWriteTime)};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FileStamp target;
        bool isFolder = false;
        if (LinkTargetStamp(wide, target, isFolder)) {
            if (isFolder) return false;
            stamp = target;
        }
    }
    return true;
}

bool SameLinks(const std::string&, const std::string&) {
    return false;  // links are not kept as links here: their stamps never say so
}

bool NothingBelow(const std::string& path) {
    const std::wstring wide = Wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FileStamp ignored;
        bool isFolder = false;
        attributes = LinkTargetStamp(wide, ignored, isFolder)
                         ? (isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL)
                         : INVALID_FILE_ATTRIBUTES;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // Missing, or a file where a folder would have to be; anything else (access denied, a drive
    // not ready) leaves the answer open.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_DIRECTORY;
}

}  // namespace corvane::platform
