/*
 * Turns the engine observer's calls, made on the worker thread, into JobEvent records held in one
 * mutex-guarded vector that the window thread empties with Take. Push merges a new event into a
 * pending one of the same kind and page when the Open table holds that event's index. Line and
 * done-item batches grow, progress and speed are overwritten, and a repeated failure is dropped.
 * Any kind that does not merge clears the table, so later mergeable events start new entries after
 * it instead of joining ones queued before it. The wake callback runs once each time an empty
 * queue starts to fill, and Take re-arms it.
 */
#include "gui/jobevents.h"

namespace corvane::gui {
namespace {

// Precondition: the job kind's value lies in 1..kPages, so the values 1 to 3 land on indexes 0 to
// 2 of the per-page arrays of Open.
size_t PageIndex(engine::JobKind page) {
    return static_cast<size_t>(page) - 1;
}

}  // namespace

size_t* JobEventQueue::OpenSlot(const JobEvent& event) {
    const size_t page = PageIndex(event.page);
    switch (event.kind) {
        case JobEvent::Kind::ProtocolLines:
            return &m_open.lines[page];
        case JobEvent::Kind::ItemFailed:
            return &m_open.failure[page];
        case JobEvent::Kind::Progress:
            return &m_open.progress[page];
        // One slot serves every page, so a speed reading of any job replaces the pending one.
        case JobEvent::Kind::SpeedMeasured:
            return &m_open.speed;
        case JobEvent::Kind::ItemsDone:
            // Done batches are keyed by page and box together; for example page index 1 with box
            // value 2 gives done[1 * 4 + 2], that is done[6].
            return &m_open.done[page * kBoxes + static_cast<size_t>(event.box)];
        default:
            return nullptr;
    }
}

void JobEventQueue::Push(JobEvent event) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        size_t* slot = OpenSlot(event);
        // The slot holds an index into m_events that stays valid only until Take swaps the vector
        // out, which is why Take also resets m_open.
        if (slot && *slot != kNone) {
            JobEvent& pending = m_events[*slot];
            // A repeated ItemFailed falls to default and adds nothing, since the pending one
            // already colours the protocol.
            switch (event.kind) {
                case JobEvent::Kind::ProtocolLines:
                case JobEvent::Kind::ItemsDone:
                    pending.lines.append(event.lines);
                    break;
                case JobEvent::Kind::Progress:
                    pending.position = event.position;
                    pending.maximum = event.maximum;
                    break;
                case JobEvent::Kind::SpeedMeasured:
                    pending.speed = event.speed;
                    break;
                default:
                    break;
            }
        } else {
            // A non-merging event acts as a barrier. Without it, a protocol line could join a
            // batch queued before a CollectionBegun that clears the pane, and so be applied before
            // the clear and lost.
            if (!slot) m_open.Reset();
            m_events.push_back(std::move(event));
            if (slot) *slot = m_events.size() - 1;
        }
        // Only the first event since the last Take wakes the window, and the callback runs after
        // the lock is released, never while the mutex is held.
        if (!m_woken) m_woken = wake = true;
    }
    if (wake) m_wake();
}

std::vector<JobEvent> JobEventQueue::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<JobEvent> events;
    events.swap(m_events);
    // The stored indexes refer to the vector just handed out, so none may survive into the next
    // round.
    m_open.Reset();
    m_woken = false;
    return events;
}

namespace {

JobEvent Event(JobEvent::Kind kind, engine::JobKind job) {
    JobEvent event;
    event.kind = kind;
    event.page = job;
    return event;
}

}  // namespace

void JobEventQueue::CollectionBegun(engine::JobKind job) {
    // The tap sees every call, including those that Push later merges away.
    if (m_tap) m_tap->CollectionBegun(job);
    Push(Event(JobEvent::Kind::CollectionBegun, job));
}

void JobEventQueue::ProtocolLine(engine::JobKind job, const std::string& line) {
    if (m_tap) m_tap->ProtocolLine(job, line);
    JobEvent event = Event(JobEvent::Kind::ProtocolLines, job);
    event.lines.push_back(line);
    Push(std::move(event));
}

void JobEventQueue::ItemFailed(engine::JobKind job, std::string_view path,
                               std::string_view reason) {
    if (m_tap) m_tap->ItemFailed(job, path, reason);
    // Path and reason are not queued, because the window only sets the failure colour.
    Push(Event(JobEvent::Kind::ItemFailed, job));
}

void JobEventQueue::Progress(engine::JobKind job, std::int64_t position, std::int64_t maximum) {
    if (m_tap) m_tap->Progress(job, position, maximum);
    JobEvent event = Event(JobEvent::Kind::Progress, job);
    event.position = position;
    event.maximum = maximum;
    Push(std::move(event));
}

void JobEventQueue::TotalsFound(engine::JobKind job, const engine::CollectionTotals& totals) {
    if (m_tap) m_tap->TotalsFound(job, totals);
    JobEvent event = Event(JobEvent::Kind::TotalsFound, job);
    event.totals = totals;
    Push(std::move(event));
}

void JobEventQueue::SpeedMeasured(engine::JobKind job, const engine::SpeedReading& reading) {
    if (m_tap) m_tap->SpeedMeasured(job, reading);
    JobEvent event = Event(JobEvent::Kind::SpeedMeasured, job);
    event.speed = reading;
    Push(std::move(event));
}

void JobEventQueue::StepEnded(engine::JobKind job, engine::Step step) {
    if (m_tap) m_tap->StepEnded(job, step);
    JobEvent event = Event(JobEvent::Kind::StepEnded, job);
    event.step = step;
    Push(std::move(event));
}

void JobEventQueue::ListContents(engine::JobKind job, engine::WorkKind work,
                                 const engine::ListItems& items) {
    if (m_tap) m_tap->ListContents(job, work, items);
    JobEvent event = Event(JobEvent::Kind::ListContents, job);
    event.box = work;
    // The index is built here, on the worker, so that the window only swaps it in.
    const size_t count = items.Count();
    // An empty list leaves content null, which setContent in the list model treats as no content.
    if (count > 0) {
        TextBatch lines;
        lines.reserve(count);
        for (size_t i = 0; i < count; ++i) lines.push_back(items.Item(i));
        event.content = std::make_unique<ListContent>(std::move(lines));
    }
    Push(std::move(event));
}

void JobEventQueue::ItemDone(engine::JobKind job, engine::WorkKind work, std::string_view item) {
    if (m_tap) m_tap->ItemDone(job, work, item);
    {
        // The common case, a batch already pending: no event is built.
        std::lock_guard lock(m_mutex);
        // This is the same slot that OpenSlot computes for an ItemsDone event, so appending here
        // matches what a merge in Push would do.
        const size_t slot = m_open.done[PageIndex(job) * kBoxes + static_cast<size_t>(work)];
        if (slot != kNone) {
            m_events[slot].lines.push_back(item);
            return;
        }
    }
    // Push looks the slot up again under the lock, so a batch opened between the unlock above and
    // this call is still merged into.
    JobEvent event = Event(JobEvent::Kind::ItemsDone, job);
    event.box = work;
    event.lines.push_back(item);
    Push(std::move(event));
}

void JobEventQueue::JobStopped() {
    if (m_tap) m_tap->JobStopped();
    // Apply does not read the page for this kind; Backup only fills the field.
    Push(Event(JobEvent::Kind::JobStopped, engine::JobKind::Backup));
}

void JobEventQueue::WorkDiscarded() {
    if (m_tap) m_tap->WorkDiscarded();
    Push(Event(JobEvent::Kind::WorkDiscarded, engine::JobKind::Backup));
}

void JobEventQueue::JobEnded(engine::JobKind job, engine::JobEnd end) {
    if (m_tap) m_tap->JobEnded(job, end);
    JobEvent event = Event(JobEvent::Kind::JobEnded, job);
    event.end = end;
    Push(std::move(event));
}

}  // namespace corvane::gui
