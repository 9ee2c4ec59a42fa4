#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace corvane::platform {
namespace {

// The locale's charset, or "" when text is kept as UTF-8. The "C" locale's ASCII is taken as
// UTF-8 too: a program started without a locale should not turn every accent into '?'.
std::string LocaleCharset() {
    const char* codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset) return {};
    std::string name = codeset;
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII" ||
        name == "US-ASCII")
        return {};
    return codeset;
}

std::string Convert(std::string_view text, const char* to, const char* from, bool substitute) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An unconvertible or broken sequence: one '?' for it, then go on.
            out.push_back(substitute ? '?' : *in);
            size_t skip = 1;
            if (substitute) {
                const auto lead = static_cast<unsigned char>(*in);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                skip = std::min(skip, inLeft);
            }
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

// The process's umask, read without changing it (umask() would, for every thread at once).
mode_t CurrentUmask() {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer - 1);
        close(fd);
        if (n > 0) {
            buffer[n] = '\0';
            if (const char* line = std::strstr(buffer, "\nUmask:")) {
                char* end = nullptr;
                const unsigned long value = std::strtoul(line + 7, &end, 8);
                if (end != line + 7) return static_cast<mode_t>(value & 0777);
            }
        }
    }
    return 022;  // a kernel older than 4.7 does not say; the common default
}

}  // namespace

std::string ToSystemCodePage(std::string_view utf8) {
    const std::string charset = LocaleCharset();
    if (charset.empty()) return std::string(utf8);
    return Convert(utf8, charset.c_str(), "UTF-8", true);
}

std::string FromSystemCodePage(std::string_view bytes) {
    const std::string charset = LocaleCharset();
    if (charset.empty()) return std::string(bytes);
    return Convert(bytes, "UTF-8", charset.c_str(), false);
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess access) {
    // The mode the file ends with: an existing file's own, else the one asked for. The temporary
    // file is owner-only meanwhile, so that a private file is never readable on its way.
    struct stat existing {};
    const bool replacing = stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    mode_t mode = 0600;
    if (replacing)
        mode = existing.st_mode & 0777;
    else if (access == NewFileAccess::Default)
        mode = 0666 & ~CurrentUmask();

    std::random_device random;
    const std::string temp = path + ".tmp" + std::to_string(random() % 1000000);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw FileError(path, SystemErrorText(errno));
    const auto fail = [&](int err) {
        close(fd);
        unlink(temp.c_str());
        throw FileError(path, SystemErrorText(err));
    };
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) fail(errno);
    // The file's owner and mode only now, when it is complete: until then it is the owner's
    // alone.
    if (replacing && (existing.st_uid != geteuid() || existing.st_gid != getegid()) &&
        fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Only root gives a file away, and a user gives it only to a group of the user's own.
        // When the file's group cannot be kept, the new group gets none of the old one's rights.
        struct stat now {};
        if (fstat(fd, &now) != 0 || now.st_gid != existing.st_gid) mode &= ~mode_t{070};
    }
    // A file system without POSIX modes (FAT) may refuse a change; the file is written all
    // the same.
    if (mode != 0600) (void)fchmod(fd, mode);
    if (close(fd) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        throw FileError(path, SystemErrorText(err));
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        throw FileError(path, SystemErrorText(err));
    }
}

std::string ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; the type is checked on the
    // open handle, so nothing swapped in after a check can be read instead.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw FileError(path, SystemErrorText(errno));
    auto fail = [&](const std::string& reason) {
        close(fd);
        throw FileError(path, reason);
    };
    struct stat status {};
    if (fstat(fd, &status) != 0) fail(SystemErrorText(errno));
    if (!S_ISREG(status.st_mode)) fail("not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) fail(tooLarge);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(SystemErrorText(errno));
        }
        // The file may grow while it is read.
        if (static_cast<std::size_t>(n) > maxBytes - bytes.size()) fail(tooLarge);
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

}  // namespace corvane::platform
