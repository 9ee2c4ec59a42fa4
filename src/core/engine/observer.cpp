/*
 * Gives every JobObserver callback an empty body, so a subclass overrides only the notifications
 * it uses and the others are ignored. ListItems::All gathers every item's text into a vector.
 */
#include "engine/observer.h"

namespace corvane::engine {

void JobObserver::CollectionBegun(JobKind) {}
void JobObserver::ProtocolLine(JobKind, const std::string&) {}
void JobObserver::ItemFailed(JobKind, std::string_view, std::string_view) {}
void JobObserver::Progress(JobKind, std::int64_t, std::int64_t) {}
void JobObserver::TotalsFound(JobKind, const CollectionTotals&) {}
void JobObserver::SpeedMeasured(JobKind, const SpeedReading&) {}
void JobObserver::StepBegun(JobKind, Step) {}
void JobObserver::StepEnded(JobKind, Step) {}
void JobObserver::ListContents(JobKind, WorkKind, const ListItems&) {}
void JobObserver::ItemDone(JobKind, WorkKind, std::string_view) {}
void JobObserver::JobStopped() {}
void JobObserver::WorkDiscarded() {}
void JobObserver::JobEnded(JobKind, JobEnd) {}

std::vector<std::string> ListItems::All() const {
    std::vector<std::string> items;
    items.reserve(Count());
    // Calls Item once per index in list order, so each text is built here once. A TextItems
    // without texts has Count 0 and yields an empty vector.
    for (size_t i = 0; i < Count(); ++i) items.push_back(Item(i));
    return items;
}

}  // namespace corvane::engine
