#pragma once

// A job observer for tests: keeps what the job reported the way a window would show it, and
// lets a test act (request a stop) at a chosen event.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/observer.h"
#include "engine/sync_engine.h"

namespace corvane::engine::test {

// What the job reported, kept the way the window shows it: the protocol, the lists with their
// headings, the status texts (1 to 3 the collection's totals, 4 and 5 speed and time left, all
// through the job texts), the failures and the progress.
class Recorder : public JobObserver {
public:
    // Protocol messages (without their time stamps), oldest first, per job.
    std::map<JobKind, std::vector<std::string>> lines;
    std::map<std::pair<JobKind, engine::WorkKind>, std::vector<std::string>> boxes;
    std::map<std::pair<JobKind, engine::WorkKind>, std::string> captions;
    std::map<int, std::string> panels;
    std::map<JobKind, int> failures;
    std::map<JobKind, std::pair<std::int64_t, std::int64_t>> bars;
    std::map<JobKind, std::vector<std::int64_t>> positions;  // every position the bar took
    std::vector<JobEnd> ends;
    int stopped = 0;
    int resets = 0;

    // Called after the event has been recorded.
    std::function<void(JobKind, const std::string& message)> onLine;
    std::function<void(JobKind, WorkKind, std::string_view item)> onItem;

    void CollectionBegun(JobKind job) override;
    void ProtocolLine(JobKind job, const std::string& line) override;
    void ItemFailed(JobKind job, std::string_view, std::string_view) override { ++failures[job]; }
    void Progress(JobKind job, std::int64_t position, std::int64_t maximum) override {
        bars[job] = {position, maximum};
        positions[job].push_back(position);
    }
    void TotalsFound(JobKind job, const CollectionTotals& totals) override;
    void SpeedMeasured(JobKind job, const SpeedReading& reading) override;
    void ListContents(JobKind job, WorkKind work, const engine::ListItems& items) override {
        boxes[{job, work}] = items.All();
    }
    void ItemDone(JobKind job, WorkKind work, std::string_view item) override;
    void JobStopped() override { ++stopped; }
    void WorkDiscarded() override;
    void JobEnded(JobKind job, JobEnd end) override;

    const std::vector<std::string>& Items(JobKind job, engine::WorkKind work) {
        return boxes[{job, work}];
    }

private:
    void ClearPanels();
    void ResetHeadings(JobKind job);
};

// Sets a file's last-write time to a number of milliseconds since 1970.
void SetTimeMs(const std::string& path, std::int64_t ms);
// Writes a file (parents created) with the given bytes and last-write time.
void MakeFile(const std::string& path, std::string_view bytes, std::int64_t ms = 1600000000000);

// True when no list of the job state holds a line.
bool AllListsEmpty(const JobState& state);

// Compares the source folder with the target folder twice, as the collection does (a record of
// each side, merged) and by listing the whole target first (ScanTarget), for a backup and for a
// transfer, and expects the same lists and counts from both.
void ExpectRecordsCompareAsListings(const std::string& source, const std::string& target);

// A task of the given kind from (source, target, option) triples.
tasks::Task MakeTask(int kind, std::vector<tasks::Entry> entries);

}  // namespace corvane::engine::test
