#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "scheduler/scheduled_pass.h"

class QTextEdit;

namespace corvane::gui {

class JobController;

// One scheduled pass as the window runs it: the pass itself, on the job controller's worker
// and with the controller as its job runner, and the observer that carries the pass's reports
// to the window among the engine's own events, in the order they were made. Nothing of the
// window is touched on the worker: every report is posted to the window's thread.
class ScheduledRun final : public scheduler::PassObserver {
public:
    // What the pass asks of the window, called on the window's thread.
    struct WindowCalls {
        // A task file of the list was read: it becomes the open task.
        std::function<void(const QString& path, const tasks::Task& task)> taskLoaded;
        // The last file of the pass is done.
        std::function<void()> filesDone;
    };

    // `protocol` is the Schedule page's protocol pane (RichEdit4); it must outlive the pass.
    ScheduledRun(JobController& jobs, QTextEdit* protocol, WindowCalls calls);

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
    JobController& m_jobs;
    QTextEdit* const m_protocol;
    const WindowCalls m_calls;
    scheduler::ScheduledPass m_pass;
    std::atomic<scheduler::PassEnd> m_end{scheduler::PassEnd::Stopped};
};

}  // namespace corvane::gui
