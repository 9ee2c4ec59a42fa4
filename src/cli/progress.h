#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/job_state.h"
#include "engine/observer.h"

namespace corvane::cli {

// The progress line of an execution: one line on a stream of its own (stderr) that is written
// again in place ("\r") as files are done: files and megabytes done of the total, the speed so
// far and the time left at that speed. Lines of other output that share the screen go between
// Hide() and Show(), so that they never run into the progress line.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* stream) : m_stream(stream) {}
    ~ProgressLine() { Finish(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // An execution of the collected lists of `state` starts: the files to copy, replace and
    // move are the total. The lists must stay in place until Finish().
    void Start(const engine::JobState& state);
    // A file of the Copy, Replace or Move list was done (JobObserver::ItemDone; folders are
    // passed over). The files of the list before it that were not reported failed: they count
    // as done with.
    void ItemDone(engine::WorkKind work, std::string_view item);
    // Takes the line off the screen until Show().
    void Hide();
    void Show();
    // The execution has ended: the line goes.
    void Finish();

    // The text of the line for these figures; `seconds` since the start.
    static std::string Text(std::int64_t filesDone, std::int64_t filesTotal,
                            std::uint64_t bytesDone, std::uint64_t bytesTotal, double seconds);

private:
    struct Cursor {
        const engine::PairList* list = nullptr;
        bool byTarget = false;  // the list's items are reported by their target path
        size_t next = 0;        // the first item not yet done with
    };
    void Draw(bool always);
    void Erase();

    std::FILE* m_stream;
    bool m_running = false;
    bool m_hidden = false;
    Cursor m_copy, m_replace, m_move;
    std::int64_t m_filesDone = 0;
    std::int64_t m_filesTotal = 0;
    std::uint64_t m_bytesDone = 0;
    std::uint64_t m_bytesTotal = 0;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDraw;
    size_t m_shown = 0;  // characters of the line on the screen
};

}  // namespace corvane::cli
