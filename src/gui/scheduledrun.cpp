/*
 * Runs one scheduled pass as a job of the job controller and carries its reports to the window.
 * Start gives the worker a closure that runs the pass, stores how it ended and summarizes the
 * engine as a stopped or completed job. Each observer call only posts a lambda, so the protocol
 * pane and the window's calls are touched on the window's thread alone.
 */
#include "gui/scheduledrun.h"

#include <QTextCursor>
#include <QTextEdit>

#include "gui/convert.h"
#include "gui/jobcontroller.h"
#include "gui/protocolpane.h"

namespace corvane::gui {

ScheduledRun::ScheduledRun(JobController& jobs, QTextEdit* protocol, WindowCalls calls)
    : m_jobs(jobs), m_protocol(protocol), m_calls(std::move(calls)), m_pass(jobs, *this) {}

bool ScheduledRun::Start(std::vector<std::string> paths, const scheduler::PassOptions& options) {
    return m_jobs.Start([this, paths = std::move(paths), options](engine::SyncEngine& engine) {
        const scheduler::PassEnd end = m_pass.Run(paths, options);
        // Stored before the summary, so end() holds the result once the controller has finished
        // the job.
        m_end.store(end);
        return JobController::Summarize(engine, end == scheduler::PassEnd::Stopped
                                                    ? engine::JobEnd::Stopped
                                                    : engine::JobEnd::Completed);
    });
}

void ScheduledRun::ProtocolLine(const std::string& line) {
    m_jobs.PostToWindow(
        [pane = m_protocol, text = FromUtf8(line)] { InsertProtocolLine(pane, text); });
}

void ScheduledRun::TaskDone() {
    m_jobs.PostToWindow([pane = m_protocol] {
        QTextCursor top(pane->document());
        pane->setTextCursor(top);
        pane->ensureCursorVisible();
    });
}

void ScheduledRun::TaskLoaded(const std::string& path, const tasks::Task& task) {
    m_jobs.PostToWindow([this, path = FromUtf8(path), task] { m_calls.taskLoaded(path, task); });
}

void ScheduledRun::FilesDone() {
    m_jobs.PostToWindow([this] { m_calls.filesDone(); });
}

}  // namespace corvane::gui
