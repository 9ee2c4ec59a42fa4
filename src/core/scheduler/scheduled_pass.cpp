/*
 * Runs one scheduled pass. Run walks the copied path list in order and skips files that are
 * absent. RunFile reads each definition file, reports it to the observer, then asks the runner to
 * collect and run its job, writing protocol lines around each step. The stop flag is shared
 * between RequestStop on another thread and the pass thread. It is checked before each file and
 * before running collected work, while the runner's own stop ends the job in hand. Every line goes
 * through Write, which formats it with protocol::FormatLine.
 */
#include "scheduler/scheduled_pass.h"

#include "platform/folders.h"
#include "protocol/protocol_line.h"
#include "scheduler/deletion_guard.h"
#include "tasks/definitionfile.h"

#include <exception>

namespace corvane::scheduler {

void PassObserver::TaskLoaded(const std::string&, const tasks::Task&) {}

void ScheduledPass::RequestStop() {
    // The flag keeps later files and the Run step from starting; the runner's stop only ends the
    // job in hand, so both are set.
    m_stop.store(true);
    m_runner.RequestStop();
}

void ScheduledPass::Write(const std::string& text) {
    m_observer.ProtocolLine(protocol::FormatLine(text));
}

PassEnd ScheduledPass::Run(std::vector<std::string> paths, const PassOptions& options) {
    Write("Scheduled tasks ");
    for (const auto& path : paths) {
        // Checked between files: a stop during a job lets that file write its closing lines, but
        // no later file starts.
        if (m_stop.load()) break;
        if (!platform::FileExists(path)) continue;
        RunFile(path, options);
    }
    m_observer.FilesDone();
    Write("");
    if (m_stop.load()) return PassEnd::Stopped;
    // Stopped wins over the others; EmptyList needs the list itself to be empty, so a list whose
    // files are all missing still ends as Completed.
    return paths.empty() ? PassEnd::EmptyList : PassEnd::Completed;
}

void ScheduledPass::RunFile(const std::string& path, const PassOptions& options) {
    const tasks::DefinitionRead read = tasks::ReadDefinitionFile(path);
    if (!read.ok()) {
        // Nobody may be there to answer a message box: the reason goes into the protocol.
        Write("Task not loaded: " + *read.error);
        // An unloadable file gets no "Task completed" line and no TaskDone.
        return;
    }
    m_observer.TaskLoaded(path, read.task);
    Write("Execute " + path);
    try {
        const CollectionResult found = m_runner.Collect(read.task);
        const bool backup = tasks::IsBackup(read.task.kind);
        if (backup && found.overwritesOrDeletes)
            Write("Newer files might be overwritten or deleted!");
        // A stop that arrives while Collect runs can still leave WorkFound, so the flag is checked
        // again before Run.
        if (found.end == CollectionEnd::WorkFound && !m_stop.load()) {
            RunOptions run;
            if (backup && options.deletionGuard &&
                DeletionGuardTrips(found.filesToDelete, found.targetFiles,
                                   found.emptyReadFolders)) {
                run.skipDeletions = true;
                Write(DeletionsSkippedText(found.filesToDelete, found.targetFiles));
            }
            m_runner.Run(run);
        }
    } catch (const std::exception& e) {
        Write("Task failed: " + path + ": " + e.what());
    }
    Write("Task completed");
    m_observer.TaskDone();
}

}  // namespace corvane::scheduler
