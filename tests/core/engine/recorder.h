#pragma once

// A job observer for tests: keeps what the job reported the way a window would show it, and
// lets a test act (request a stop) at a chosen event.

#include "engine/observer.h"
#include "engine/sync_engine.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace corvane::engine::test {

class Recorder : public JobObserver {
public:
    // Protocol messages (without their time stamps), oldest first, per page.
    std::map<Page, std::vector<std::string>> lines;
    std::map<std::pair<Page, engine::Box>, std::vector<std::string>> boxes;
    std::map<std::pair<Page, engine::Box>, std::string> captions;
    std::map<int, std::string> panels;
    std::map<Page, int> failures;
    std::map<Page, std::pair<std::int64_t, std::int64_t>> bars;
    std::map<Page, std::vector<std::int64_t>> positions;  // every position the bar took
    std::vector<JobEnd> ends;
    int stopped = 0;
    int resets = 0;

    // Called after the event has been recorded.
    std::function<void(Page, const std::string& message)> onLine;
    std::function<void(Page, Box, std::string_view item)> onItem;

    void ProtocolLine(Page page, const std::string& line) override;
    void ProtocolCleared(Page page) override { lines[page].clear(); }
    void Failure(Page page) override { ++failures[page]; }
    void FailureCleared(Page page) override { failures[page] = 0; }
    void Progress(Page page, std::int64_t position, std::int64_t maximum) override {
        bars[page] = {position, maximum};
        positions[page].push_back(position);
    }
    void StatusPanel(int panel, const std::string& text) override { panels[panel] = text; }
    void Caption(Page page, Box box, const std::string& caption) override {
        captions[{page, box}] = caption;
    }
    void ListFilled(Page page, Box box, std::vector<std::string> items) override {
        boxes[{page, box}] = std::move(items);
    }
    void ItemDone(Page page, Box box, std::string_view item) override;
    void JobStopped() override { ++stopped; }
    void ViewReset() override;
    void JobEnded(Page, JobEnd end) override { ends.push_back(end); }

    const std::vector<std::string>& Items(Page page, engine::Box box) { return boxes[{page, box}]; }
};

// Sets a file's last-write time to a number of milliseconds since 1970.
void SetTimeMs(const std::string& path, std::int64_t ms);
// Writes a file (parents created) with the given bytes and last-write time.
void MakeFile(const std::string& path, std::string_view bytes, std::int64_t ms = 1600000000000);

// True when no list of the job state holds a line.
bool AllListsEmpty(const JobState& state);

// A task of the given kind from (source, target, option) triples.
tasks::Task MakeTask(int kind, std::vector<tasks::Entry> entries);

}  // namespace corvane::engine::test
