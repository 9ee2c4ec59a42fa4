#include "tasks/definitionfile.h"

#include "platform/error.h"
#include "platform/textfile.h"
#include "text/integer.h"

#include <algorithm>
#include <string_view>

namespace corvane::tasks {

namespace {

// Far more than any task holds (a thousand entries of two long paths stay below 10 MB), and
// small enough that a wrong file (a disk image, a device) is refused before it fills memory.
constexpr std::size_t kMaxDefinitionFileBytes = 16 * 1024 * 1024;

bool HoldsControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

DefinitionRead ParseDefinitionLines(const std::vector<std::string>& lines,
                                    const std::string& path) {
    DefinitionRead read;
    // Stops the read at line `number` (1-based); what was read before it stays in `read`.
    auto fail = [&](size_t number, const std::string& reason) {
        read.errorLine = static_cast<int>(number);
        read.error = path + ": line " + std::to_string(number) + ": " + reason;
    };
    auto notANumber = [](const std::string& text) {
        return "\"" + text + "\" is not a valid integer value";
    };

    if (lines.empty()) {
        read.error = path + ": the file is empty";
        return read;
    }
    read.task.title = lines[0];
    if (lines.size() < 2) {
        fail(1, "the file ends before the task's kind");
        return read;
    }
    const auto kind = text::ParseInteger(lines[1]);
    if (!kind) {
        fail(2, notANumber(lines[1]));
        return read;
    }
    read.task.kind = std::clamp(*kind, -1, 1);
    read.kindRead = true;

    for (size_t next = 2; next < lines.size(); next += 3) {
        Entry entry;
        for (size_t field = 0; field < 2; ++field) {
            const size_t at = next + field;
            if (at >= lines.size()) {
                fail(lines.size(), "the file ends inside an entry");
                return read;
            }
            // A path is handed to the file system as it stands: a control character in it is
            // a damaged file, never a folder the user chose.
            if (HoldsControlCharacter(lines[at])) {
                fail(at + 1, "the folder path holds a control character");
                return read;
            }
            (field == 0 ? entry.source : entry.target) = lines[at];
        }
        const size_t at = next + 2;
        if (at >= lines.size()) {
            fail(lines.size(), "the file ends inside an entry");
            return read;
        }
        const auto option = text::ParseInteger(lines[at]);
        if (!option) {
            fail(at + 1, notANumber(lines[at]));
            return read;
        }
        // Only the low byte would be kept: 256 would read as 0, a mirror that deletes.
        if (*option < 0 || *option > 255) {
            fail(at + 1, "the option \"" + lines[at] + "\" is outside 0 to 255");
            return read;
        }
        entry.option = static_cast<std::uint8_t>(*option);
        read.task.entries.push_back(std::move(entry));
    }
    return read;
}

DefinitionRead ReadDefinitionFile(const std::string& path) {
    std::vector<std::string> lines;
    try {
        lines = platform::ReadTextFile(path, kMaxDefinitionFileBytes);
    } catch (const platform::FileError& e) {
        DefinitionRead read;
        read.error = e.what();
        return read;
    }
    return ParseDefinitionLines(lines, path);
}

std::vector<std::string> DefinitionLines(const Task& task) {
    std::vector<std::string> lines;
    lines.reserve(2 + 3 * task.entries.size());
    lines.push_back(task.title);
    lines.push_back(std::to_string(task.kind));
    for (const auto& entry : task.entries) {
        lines.push_back(entry.source);
        lines.push_back(entry.target);
        lines.push_back(std::to_string(entry.option));
    }
    return lines;
}

void WriteDefinitionFile(const std::string& path, const Task& task) {
    platform::WriteTextFile(path, DefinitionLines(task));
}

}  // namespace corvane::tasks
