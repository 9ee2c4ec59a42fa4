#include "gui/jobevents.h"

namespace corvane::gui {
namespace {

size_t PageIndex(engine::Page page) { return static_cast<size_t>(page) - 1; }

}  // namespace

size_t* JobEventQueue::OpenSlot(const JobEvent& event) {
    const size_t page = PageIndex(event.page);
    switch (event.kind) {
        case JobEvent::Kind::ProtocolLines:
            return &m_open.lines[page];
        case JobEvent::Kind::Failure:
            return &m_open.failure[page];
        case JobEvent::Kind::Progress:
            return &m_open.progress[page];
        case JobEvent::Kind::StatusPanel:
            return &m_open.panels[static_cast<size_t>(event.panel)];
        case JobEvent::Kind::ItemsDone:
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
        if (slot && *slot != kNone) {
            JobEvent& pending = m_events[*slot];
            switch (event.kind) {
                case JobEvent::Kind::ProtocolLines:
                case JobEvent::Kind::ItemsDone:
                    pending.lines.append(event.lines);
                    break;
                case JobEvent::Kind::Progress:
                    pending.position = event.position;
                    pending.maximum = event.maximum;
                    break;
                case JobEvent::Kind::StatusPanel:
                    pending.text = std::move(event.text);
                    break;
                default:
                    break;
            }
        } else {
            if (!slot) m_open.Reset();
            m_events.push_back(std::move(event));
            if (slot) *slot = m_events.size() - 1;
        }
        if (!m_woken) m_woken = wake = true;
    }
    if (wake) m_wake();
}

std::vector<JobEvent> JobEventQueue::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<JobEvent> events;
    events.swap(m_events);
    m_open.Reset();
    m_woken = false;
    return events;
}

void JobEventQueue::ProtocolLine(engine::Page page, const std::string& line) {
    if (m_tap) m_tap->ProtocolLine(page, line);
    JobEvent event;
    event.kind = JobEvent::Kind::ProtocolLines;
    event.page = page;
    event.lines.push_back(line);
    Push(std::move(event));
}

void JobEventQueue::ProtocolCleared(engine::Page page) {
    if (m_tap) m_tap->ProtocolCleared(page);
    JobEvent event;
    event.kind = JobEvent::Kind::ProtocolCleared;
    event.page = page;
    Push(std::move(event));
}

void JobEventQueue::ProtocolScrolled(engine::Page page) {
    if (m_tap) m_tap->ProtocolScrolled(page);
    JobEvent event;
    event.kind = JobEvent::Kind::ProtocolScrolled;
    event.page = page;
    Push(std::move(event));
}

void JobEventQueue::Failure(engine::Page page) {
    if (m_tap) m_tap->Failure(page);
    JobEvent event;
    event.kind = JobEvent::Kind::Failure;
    event.page = page;
    Push(std::move(event));
}

void JobEventQueue::FailureCleared(engine::Page page) {
    if (m_tap) m_tap->FailureCleared(page);
    JobEvent event;
    event.kind = JobEvent::Kind::FailureCleared;
    event.page = page;
    Push(std::move(event));
}

void JobEventQueue::Progress(engine::Page page, std::int64_t position, std::int64_t maximum) {
    if (m_tap) m_tap->Progress(page, position, maximum);
    JobEvent event;
    event.kind = JobEvent::Kind::Progress;
    event.page = page;
    event.position = position;
    event.maximum = maximum;
    Push(std::move(event));
}

void JobEventQueue::StatusPanel(int panel, const std::string& text) {
    if (m_tap) m_tap->StatusPanel(panel, text);
    JobEvent event;
    event.kind = JobEvent::Kind::StatusPanel;
    event.panel = panel;
    event.text = text;
    Push(std::move(event));
}

void JobEventQueue::Caption(engine::Page page, engine::Box box, const std::string& caption) {
    if (m_tap) m_tap->Caption(page, box, caption);
    JobEvent event;
    event.kind = JobEvent::Kind::Caption;
    event.page = page;
    event.box = box;
    event.text = caption;
    Push(std::move(event));
}

void JobEventQueue::ListFilled(engine::Page page, engine::Box box, std::vector<std::string> items) {
    if (m_tap) m_tap->ListFilled(page, box, items);
    JobEvent event;
    event.kind = JobEvent::Kind::ListFilled;
    event.page = page;
    event.box = box;
    // The index is built here, on the worker, so that the window only swaps it in.
    if (!items.empty()) event.content = std::make_unique<ListContent>(items);
    Push(std::move(event));
}

void JobEventQueue::ItemDone(engine::Page page, engine::Box box, std::string_view item) {
    if (m_tap) m_tap->ItemDone(page, box, item);
    {
        // The common case, a batch already pending: no event is built.
        std::lock_guard lock(m_mutex);
        const size_t slot = m_open.done[PageIndex(page) * kBoxes + static_cast<size_t>(box)];
        if (slot != kNone) {
            m_events[slot].lines.push_back(item);
            return;
        }
    }
    JobEvent event;
    event.kind = JobEvent::Kind::ItemsDone;
    event.page = page;
    event.box = box;
    event.lines.push_back(item);
    Push(std::move(event));
}

void JobEventQueue::JobStopped() {
    if (m_tap) m_tap->JobStopped();
    JobEvent event;
    event.kind = JobEvent::Kind::JobStopped;
    Push(std::move(event));
}

void JobEventQueue::ViewReset() {
    if (m_tap) m_tap->ViewReset();
    JobEvent event;
    event.kind = JobEvent::Kind::ViewReset;
    Push(std::move(event));
}

void JobEventQueue::JobEnded(engine::Page page, engine::JobEnd end) {
    if (m_tap) m_tap->JobEnded(page, end);
    JobEvent event;
    event.kind = JobEvent::Kind::JobEnded;
    event.page = page;
    event.end = end;
    Push(std::move(event));
}

}  // namespace corvane::gui
