#pragma once

#include "scheduler/scheduled_pass.h"

#include <atomic>
#include <string>
#include <vector>

namespace corvane::gui {

class JobController;
class MainWindow;

// One scheduled pass as the window runs it: the pass itself, on the job controller's worker
// and with the controller as its job runner, and the observer that carries the pass's reports
// to the window among the engine's own events, in the order they were made.
class ScheduledRun final : public scheduler::PassObserver {
public:
    ScheduledRun(MainWindow& window, JobController& jobs);

    // Hands the pass to the worker (the controller must be idle).
    bool Start(std::vector<std::string> paths, const scheduler::PassOptions& options);
    // Any thread: the user's Stop; the job in hand ends and no later file runs.
    void RequestStop() { m_pass.RequestStop(); }
    // How the pass ended; valid once the controller has finished its job.
    scheduler::PassEnd end() const { return m_end.load(); }

    // Worker thread.
    void ProtocolLine(const std::string& line) override;
    // The schedule's protocol pane brings its newest line into view.
    void TaskDone() override;
    void TaskLoaded(const std::string& path, const tasks::Task& task) override;
    void FilesDone() override;

private:
    MainWindow& m_window;
    JobController& m_jobs;
    scheduler::ScheduledPass m_pass;
    std::atomic<scheduler::PassEnd> m_end{scheduler::PassEnd::Stopped};
};

}  // namespace corvane::gui
