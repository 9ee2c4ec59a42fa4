#include "recorder.h"

#include "platform/paths.h"
#include "protocol/protocol_line.h"
#include "support/filetime.h"
#include "support/tempdir.h"

#include <algorithm>

namespace corvane::engine::test {

namespace fs = std::filesystem;

void Recorder::ProtocolLine(Page page, const std::string& line) {
    const std::string message(protocol::MessageOf(line));
    lines[page].push_back(message);
    if (onLine) onLine(page, message);
}

void Recorder::ItemDone(Page page, engine::Box box, std::string_view item) {
    auto& items = boxes[{page, box}];
    const auto it = std::find_if(items.begin(), items.end(), [&](const std::string& s) {
        return platform::PathsEqual(s, item);
    });
    if (it != items.end()) items.erase(it);
    if (onItem) onItem(page, box, item);
}

void Recorder::ViewReset() {
    ++resets;
    for (Page page : {Page::Backup, Page::Restore}) {
        for (engine::Box box : {Box::Copy, Box::Replace, Box::Delete}) boxes[{page, box}].clear();
        captions[{page, Box::Delete}] = "Delete";
        captions[{page, Box::Copy}] = "Copy";
        captions[{page, Box::Replace}] = "Replace";
        bars[page].first = 0;
    }
    for (int panel = 1; panel <= 5; ++panel) panels[panel].clear();
}

void SetTimeMs(const std::string& path, std::int64_t ms) {
    corvane::test::SetLastWriteTimeNs(path, ms * 1000000);
}

void MakeFile(const std::string& path, std::string_view bytes, std::int64_t ms) {
    corvane::test::WriteFile(path, bytes);
    SetTimeMs(path, ms);
}

bool AllListsEmpty(const JobState& s) {
    return s.TargetDeleteDirList.Empty() && s.TargetDeleteFileList.Empty() && s.HTDFList.Empty() &&
           s.TargetReplaceFileList.Empty() && s.SourceNewDirList.Empty() &&
           s.SourceNewFileList.Empty() && s.SourceNewMoveFileList.Empty();
}

tasks::Task MakeTask(int kind, std::vector<tasks::Entry> entries) {
    tasks::Task task;
    task.title = "test";
    task.kind = kind;
    task.entries = std::move(entries);
    return task;
}

}  // namespace corvane::engine::test
