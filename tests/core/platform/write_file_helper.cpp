// write_file_helper PATH TIMES [owner-only]: writes a line to PATH through WriteFileAtomically,
// TIMES times over; a failure is noted on stderr and the next write goes on. At the end it
// prints "descriptors BEFORE AFTER" on stdout: how many descriptors the process held before the
// first write and after the last. The POSIX text file tests run it with faults injected.
#include <dirent.h>

#include <cstdio>
#include <string>

#include "platform/error.h"
#include "platform/textfile.h"

namespace {

int OpenDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    int count = 0;
    while (const dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;  // the folder's own descriptor
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: write_file_helper PATH TIMES [owner-only]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int times = std::stoi(argv[2]);
    const auto access = argc > 3 && std::string(argv[3]) == "owner-only"
                            ? corvane::platform::NewFileAccess::OwnerOnly
                            : corvane::platform::NewFileAccess::Default;
    const int before = OpenDescriptors();
    int failures = 0;
    for (int i = 0; i < times; ++i) {
        try {
            corvane::platform::WriteFileAtomically(path, "written\r\n", access);
        } catch (const corvane::platform::FileError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
    }
    std::printf("descriptors %d %d\n", before, OpenDescriptors());
    return failures == 0 ? 0 : 1;
}
