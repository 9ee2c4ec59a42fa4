#include "engine/observer.h"

namespace corvane::engine {

size_t ItemList::size() const {
    if (m_paths) return m_paths->Count();
    if (m_pairs) return m_pairs->Count();
    return 0;
}

std::string ItemList::operator[](size_t index) const {
    if (m_paths) return std::string(m_paths->Line(index));
    return m_fromPaths ? m_pairs->From(index) : m_pairs->To(index);
}

std::vector<std::string> ItemList::ToVector() const {
    std::vector<std::string> items;
    const size_t n = size();
    items.reserve(n);
    for (size_t i = 0; i < n; ++i) items.push_back((*this)[i]);
    return items;
}

void JobObserver::ProtocolLine(Page, const std::string&) {}
void JobObserver::ProtocolCleared(Page) {}
void JobObserver::ProtocolScrolled(Page) {}
void JobObserver::Failure(Page) {}
void JobObserver::FailureCleared(Page) {}
void JobObserver::Progress(Page, std::int64_t, std::int64_t) {}
void JobObserver::StatusPanel(int, const std::string&) {}
void JobObserver::Caption(Page, Box, const std::string&) {}
void JobObserver::ListFilled(Page, Box, const ItemList&) {}
void JobObserver::ItemDone(Page, Box, std::string_view) {}
void JobObserver::JobStopped() {}
void JobObserver::ViewReset() {}
void JobObserver::JobEnded(Page, JobEnd) {}

}  // namespace corvane::engine
