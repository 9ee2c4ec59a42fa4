#pragma once

// What a job reports, on its way from the worker thread to the window. The worker's observer
// calls become events in a queue; the window takes the queue about ten times a second and
// applies it. Events that only set a value (the progress, the speed, a
// failure's colour) replace the pending one of their kind, and consecutive protocol lines and
// done items of one job's list travel as one batch, so a job of 100,000 files gives
// the window about ten small batches a second, however fast its files go.

#include "engine/observer.h"
#include "gui/listbox.h"
#include "gui/textbatch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvane::gui {

// How a job on the worker ended, with the figures that the window and the scheduler read
// afterwards.
struct JobSummary {
    engine::JobEnd end = engine::JobEnd::NotStarted;
    bool failed = false;  // an execution wrote a failure line
    bool overwritesOrDeletes = false;
    std::int64_t deleteMegabytes = 0;
    std::int64_t filesToDelete = 0;  // files on the delete list
    std::int64_t targetFiles = 0;    // files the walks met in the target folders
    std::string error;               // an error that ended the job (empty: none)
};

struct JobEvent {
    enum class Kind {
        CollectionBegun,
        ProtocolLines,  // lines, oldest first
        ItemFailed,     // the job's protocol shows a failure
        Progress,       // position, maximum
        TotalsFound,    // totals
        SpeedMeasured,  // speed
        StepEnded,      // step
        ListContents,   // work, content (null: empty)
        ItemsDone,      // work, lines
        JobStopped,
        WorkDiscarded,
        JobEnded,           // end
        CollectionStarted,  // scheduled: the scheduler's collection (else a Collect Files click)
        ExecutionStarted,   // scheduled: the scheduler's execution (else a Start click)
        Call,               // call: window work that must keep its place among the job's events
        Finished,           // summary: the worker has returned
    };

    Kind kind = Kind::Call;
    engine::JobKind page = engine::JobKind::Backup;
    engine::WorkKind box = engine::WorkKind::Copy;
    engine::Step step = engine::Step::CopyFiles;
    std::int64_t position = 0;
    std::int64_t maximum = 0;
    engine::JobEnd end = engine::JobEnd::NotStarted;
    bool scheduled = false;
    engine::CollectionTotals totals;
    engine::SpeedReading speed;
    TextBatch lines;
    std::unique_ptr<ListContent> content;
    std::function<void()> call;
    JobSummary summary;
};

// The observer of the window's engine: turns the engine's calls into queued events. Calls
// come from the worker thread; Take() is called on the window's thread.
class JobEventQueue : public engine::JobObserver {
public:
    // `wake` is called (on the worker thread) when the first event goes into an empty queue
    // that nobody has been told about yet.
    explicit JobEventQueue(std::function<void()> wake) : m_wake(std::move(wake)) {}

    // A test may watch the engine's calls on the worker thread, before they are queued.
    void setTap(engine::JobObserver* tap) { m_tap = tap; }

    void Push(JobEvent event);
    // Everything queued so far, in order; the next Push wakes again.
    std::vector<JobEvent> Take();

    void CollectionBegun(engine::JobKind job) override;
    void ProtocolLine(engine::JobKind job, const std::string& line) override;
    void ItemFailed(engine::JobKind job, std::string_view path, std::string_view reason) override;
    void Progress(engine::JobKind job, std::int64_t position, std::int64_t maximum) override;
    void TotalsFound(engine::JobKind job, const engine::CollectionTotals& totals) override;
    void SpeedMeasured(engine::JobKind job, const engine::SpeedReading& reading) override;
    void StepEnded(engine::JobKind job, engine::Step step) override;
    void ListContents(engine::JobKind job, engine::WorkKind work,
                      const engine::ListItems& items) override;
    void ItemDone(engine::JobKind job, engine::WorkKind work, std::string_view item) override;
    void JobStopped() override;
    void WorkDiscarded() override;
    void JobEnded(engine::JobKind job, engine::JobEnd end) override;

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kPages = 3;
    static constexpr size_t kBoxes = 4;

    // The pending event that a new one of its kind merges into, since the last event that
    // does not merge; kNone when there is none.
    struct Open {
        std::array<size_t, kPages> lines;
        std::array<size_t, kPages> failure;
        std::array<size_t, kPages> progress;
        size_t speed;
        std::array<size_t, kPages * kBoxes> done;
        Open() { Reset(); }
        void Reset() {
            lines.fill(kNone);
            failure.fill(kNone);
            progress.fill(kNone);
            speed = kNone;
            done.fill(kNone);
        }
    };

    // The slot of `open` for the event's kind, or null for a kind that does not merge.
    size_t* OpenSlot(const JobEvent& event);

    std::function<void()> m_wake;
    engine::JobObserver* m_tap = nullptr;
    std::mutex m_mutex;
    std::vector<JobEvent> m_events;
    Open m_open;
    bool m_woken = false;
};

}  // namespace corvane::gui
