#include "gui/scheduledrun.h"

#include "gui/convert.h"
#include "gui/jobcontroller.h"
#include "gui/mainwindow.h"
#include "gui/protocolpane.h"
#include "gui/schedulepage.h"

#include <QTextCursor>
#include <QTextEdit>

namespace corvane::gui {

ScheduledRun::ScheduledRun(MainWindow& window, JobController& jobs)
    : m_window(window), m_jobs(jobs), m_pass(jobs, *this) {}

bool ScheduledRun::Start(std::vector<std::string> paths, const scheduler::PassOptions& options) {
    return m_jobs.Start([this, paths = std::move(paths), options](engine::SyncEngine& engine) {
        const scheduler::PassEnd end = m_pass.Run(paths, options);
        m_end.store(end);
        return JobController::Summarize(engine, end == scheduler::PassEnd::Stopped
                                                    ? engine::JobEnd::Stopped
                                                    : engine::JobEnd::Completed);
    });
}

void ScheduledRun::ProtocolLine(const std::string& line) {
    QTextEdit* pane = m_window.schedulePage()->protocol();
    m_jobs.PostToWindow([pane, text = FromUtf8(line)] { InsertProtocolLine(pane, text); });
}

void ScheduledRun::TaskDone() {
    QTextEdit* pane = m_window.schedulePage()->protocol();
    m_jobs.PostToWindow([pane] {
        QTextCursor top(pane->document());
        pane->setTextCursor(top);
        pane->ensureCursorVisible();
    });
}

void ScheduledRun::TaskLoaded(const std::string& path, const tasks::Task& task) {
    MainWindow* window = &m_window;
    // The task stands as in its file: nothing of it is unsaved.
    m_jobs.PostToWindow([window, path = FromUtf8(path), task] {
        window->ShowTask(path, task);
        window->modified = false;
    });
}

void ScheduledRun::FilesDone() {
    MainWindow* window = &m_window;
    m_jobs.PostToWindow([window] { window->ResetAfterPass(); });
}

}  // namespace corvane::gui
