#include "tasks/definitionfile.h"

#include "platform/error.h"
#include "platform/textfile.h"
#include "text/integer.h"

#include <algorithm>

namespace corvane::tasks {

DefinitionRead ParseDefinitionLines(const std::vector<std::string>& lines,
                                    const std::string& path) {
    DefinitionRead read;
    size_t next = 0;
    // Reading past the end gives empty lines, so a cut-off entry fails on its number line.
    auto line = [&]() -> std::string {
        const size_t at = next++;
        return at < lines.size() ? lines[at] : std::string();
    };
    auto number = [&](const std::string& text) -> std::optional<int> {
        auto value = text::ParseInteger(text);
        if (!value) {
            read.errorLine = static_cast<int>(next);
            read.error = path + ": line " + std::to_string(next) + ": \"" + text +
                         "\" is not a valid integer value";
        }
        return value;
    };

    read.task.title = line();
    const auto kind = number(line());
    if (!kind) return read;
    read.task.kind = std::clamp(*kind, -1, 1);
    read.kindRead = true;
    while (next < lines.size()) {
        definition entry;
        entry.source = line();
        entry.target = line();
        const auto option = number(line());
        if (!option) return read;
        entry.option = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*option) & 0xFFu);
        read.task.sequence.push_back(std::move(entry));
    }
    return read;
}

DefinitionRead ReadDefinitionFile(const std::string& path) {
    std::vector<std::string> lines;
    try {
        lines = platform::ReadTextFile(path);
    } catch (const platform::FileError& e) {
        DefinitionRead read;
        read.error = e.what();
        return read;
    }
    return ParseDefinitionLines(lines, path);
}

std::vector<std::string> DefinitionLines(const Task& task) {
    std::vector<std::string> lines;
    lines.reserve(2 + 3 * task.sequence.size());
    lines.push_back(task.title);
    lines.push_back(std::to_string(task.kind));
    for (const auto& entry : task.sequence) {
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
