#include "engine/observer.h"

namespace corvane::engine {

void JobObserver::ProtocolLine(Page, const std::string&) {}
void JobObserver::ProtocolCleared(Page) {}
void JobObserver::ProtocolScrolled(Page) {}
void JobObserver::Failure(Page) {}
void JobObserver::FailureCleared(Page) {}
void JobObserver::Progress(Page, std::int64_t, std::int64_t) {}
void JobObserver::StatusPanel(int, const std::string&) {}
void JobObserver::Caption(Page, Box, const std::string&) {}
void JobObserver::ListFilled(Page, Box, std::vector<std::string>) {}
void JobObserver::ItemDone(Page, Box, std::string_view) {}
void JobObserver::JobStopped() {}
void JobObserver::ViewReset() {}
void JobObserver::JobEnded(Page, JobEnd) {}

}  // namespace corvane::engine
