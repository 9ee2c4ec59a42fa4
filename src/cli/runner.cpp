/*
 * Parses corvane-run's arguments and runs one task. Run() reads the definition file and connects a
 * ConsoleObserver, which has a ProgressLine only when one is wanted, to a SyncEngine. It then
 * collects through a JobRunner and, for backups and restores, applies the deletion guard. Finally
 * it prints the lists (dry run) or executes them. A termination request records its signal in
 * g_signal and asks the engine to stop; Run() checks g_signal between steps and returns 128 plus
 * the signal. Otherwise the exit code comes from the engine's report through ExitStatus().
 */
#include "runner.h"

#include "progress.h"

#include "engine/job_texts.h"
#include "engine/sync_engine.h"
#include "platform/termination.h"
#include "protocol/protocol_line.h"
#include "scheduler/deletion_guard.h"
#include "scheduler/job_runner.h"
#include "tasks/definitionfile.h"

#include <atomic>
#include <cstdio>

namespace corvane::cli {
namespace {

using engine::JobEnd;
using engine::JobKind;
using engine::WorkKind;

// Prints protocol lines as they come and keeps the collection's totals for the dry run's
// summary. With a progress line, it reports the files done to it.
class ConsoleObserver : public engine::JobObserver {
public:
    // A null progress pointer makes the observer only print protocol lines.
    explicit ConsoleObserver(ProgressLine* progress) : m_progress(progress) {}

    void ProtocolLine(JobKind, const std::string& line) override {
        // stdout and stderr may share a terminal: the protocol line goes above the progress.
        if (m_progress) m_progress->Hide();
        PrintLine(line);
        if (m_progress) m_progress->Show();
    }
    void ItemDone(JobKind, WorkKind work, std::string_view item) override {
        if (m_progress) m_progress->ItemDone(work, item);
    }
    // Kept for PrintDryRun(), which needs the collection's totals after Collect() returns.
    void TotalsFound(JobKind, const engine::CollectionTotals& found) override { totals = found; }

    static void PrintLine(std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        // Flushed per line so that each protocol line appears as soon as it is written, in step
        // with the progress line on stderr.
        std::fflush(stdout);
    }

    engine::CollectionTotals totals;

private:
    ProgressLine* m_progress;
};

// 0 means no termination request. The compare-exchanges below store only the first signal.
std::atomic<int> g_signal{0};

template <typename List>
void PrintPaths(std::string_view verb, const List& list) {
    // Walks slots rather than a count, skipping slots whose line was removed (for example by the
    // deletion guard or by keeping what an entry brings).
    for (size_t i = 0; i < list.SlotCount(); ++i) {
        if (!list.Holds(i)) continue;
        std::string line(verb);
        line += ' ';
        line += protocol::ShownPath(list.Line(i));
        ConsoleObserver::PrintLine(line);
    }
}

void PrintPairs(std::string_view verb, const engine::PairList& list) {
    for (size_t i = 0; i < list.Count(); ++i) {
        std::string line(verb);
        line += ' ';
        // Both paths go through ShownPath() before PairText() joins them.
        line +=
            engine::PairText(protocol::ShownPath(list.From(i)), protocol::ShownPath(list.To(i)));
        ConsoleObserver::PrintLine(line);
    }
}

// The collected lists in the order of the execution's steps, then the summary texts.
void PrintDryRun(const engine::JobState& s, JobKind job, const engine::CollectionTotals& totals) {
    // A transfer prints mkdir, copy and move. A backup or restore prints delete, mkdir, copy,
    // replace and rmdir, matching the execution's order.
    const bool transfer = job == JobKind::Transfer;
    if (!transfer) PrintPaths("delete", s.filesToDelete);
    PrintPaths("mkdir", s.foldersToCreate);
    PrintPairs("copy", s.filesToCopy);
    if (transfer) {
        PrintPairs("move", s.filesToMove);
    } else {
        PrintPairs("replace", s.filesToReplace);
        PrintPaths("rmdir", s.foldersToDelete);
    }
    ConsoleObserver::PrintLine(engine::SourceFilesText(totals));
    ConsoleObserver::PrintLine(engine::TargetFilesText(totals));
    ConsoleObserver::PrintLine(engine::CarryText(job, totals));
    if (!transfer)
        for (WorkKind work : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
            ConsoleObserver::PrintLine(engine::ListHeading(job, work, totals));
}

// The exit status of a run that was not interrupted.
int ExitStatus(const engine::JobReport& report) {
    // Incomplete is checked first so that it wins over failures, as exit code 3 over 1.
    if (report.incomplete()) return kExitIncomplete;
    return report.failures > 0 ? kExitFailures : kExitOk;
}

}  // namespace

std::string Usage() {
    return "usage: corvane-run [--restore] [--dry-run] [--no-deletion-guard] [--progress] "
           "FILE.cvd\n"
           "       corvane-run --help | --version\n"
           "\n"
           "Runs the task of a definition file without asking, as a scheduled pass does:\n"
           "collects what differs, then executes (a Data Backup task as a backup, a Data\n"
           "Transfer task as a transfer). Protocol lines go to stdout, oldest first.\n"
           "Ctrl-C stops after the file in hand.\n"
           "\n"
           "Options:\n"
           "  --restore            run a Data Backup task backwards, as a restore\n"
           "  --dry-run            print the collected lists instead (copy, replace, move,\n"
           "                       delete, mkdir, rmdir) and change nothing\n"
           "  --no-deletion-guard  let deletions run that the deletion guard holds back\n"
           "  --progress           show a line on stderr that follows the execution: files\n"
           "                       and MB done of the total, speed, time left (shown\n"
           "                       anyway when stderr is a terminal)\n"
           "  --version            print the program's name and version\n"
           "  -h, --help           print this text\n"
           "  --                   the next argument is the task file, even if it starts\n"
           "                       with '-'\n"
           "\n"
           "An entry whose folders cannot be reached, or whose source and target are the\n"
           "same folder or lie one inside the other, is not executed. The deletion guard\n"
           "holds back the deletions of a backup or restore that would remove more than\n"
           "half of the files in its target folders (and at least 10), and any deletion\n"
           "while an entry's read folder is empty (the mount point of an unplugged disk).\n"
           "\n"
           "Exit status:\n"
           "  0    everything was done, or there was nothing to do\n"
           "  1    a file operation or a folder failed\n"
           "  2    bad usage, or a task file that cannot be read\n"
           "  3    an entry was not executed, or deletions were held back (wins over 1)\n"
           "  130  stopped by Ctrl-C\n";
}

std::string VersionText() {
    return "corvane-run (Corvane) " CORVANE_VERSION "\n";
}

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    bool onlyFiles = false;
    for (const std::string& arg : args) {
        // After "--", every argument is taken as the task file, even one starting with '-'.
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && arg == "--restore") {
            options.restore = true;
        } else if (!onlyFiles && arg == "--dry-run") {
            options.dryRun = true;
        } else if (!onlyFiles && arg == "--no-deletion-guard") {
            options.deletionGuard = false;
        } else if (!onlyFiles && arg == "--progress") {
            options.progress = true;
        } else if (!onlyFiles && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!onlyFiles && arg == "--version") {
            options.version = true;
        } else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            error = "more than one task file given";
            return false;
        }
    }
    // --help or --version alone is valid; main() handles them before any file is needed.
    if (options.file.empty() && !options.help && !options.version) {
        error = "no task file given";
        return false;
    }
    return true;
}

int Run(const Options& options) {
    const tasks::DefinitionRead read = tasks::ReadDefinitionFile(options.file);
    if (!read.ok()) {
        std::fprintf(stderr, "corvane-run: %s\n", read.error->c_str());
        return kExitUsage;
    }
    const tasks::Task& task = read.task;
    // Any task that is not a backup kind is run as a transfer.
    const bool transfer = !tasks::IsBackup(task.kind);
    if (transfer && options.restore) {
        std::fprintf(stderr, "corvane-run: %s: --restore needs a Data Backup task\n",
                     options.file.c_str());
        return kExitUsage;
    }

    // Declared before the engine: the line needs the engine's lists until it is gone.
    ProgressLine progress(stderr);
    // A dry run never executes, so it gets no progress line even with --progress.
    ConsoleObserver observer(options.progress && !options.dryRun ? &progress : nullptr);
    engine::SyncEngine engine(observer);
    // With lookOnly set, collection changes nothing, including the folder times and permissions it
    // would otherwise finish when there is nothing to do.
    engine.state().lookOnly = options.dryRun;
    // As a stop in the window: the job finishes the file in hand, then ends.
    platform::OnTerminationRequest([&engine](int signal) {
        int expected = 0;
        // Only the first signal is kept; later ones still call RequestStop().
        g_signal.compare_exchange_strong(expected, signal);
        engine.RequestStop();
    });
    // Example: Ctrl-C (SIGINT, 2) gives 130, which is kExitInterrupted.
    auto interrupted = [] { return 128 + g_signal.load(); };
    // The engine goes with this function; so must the handler that reaches it.
    struct Uninstall {
        ~Uninstall() {
            // The replacement handler only records the signal. Because uninstall is declared after
            // the engine, it is destroyed first, so no handler reaches the engine once it is gone.
            platform::OnTerminationRequest([](int signal) {
                int expected = 0;
                g_signal.compare_exchange_strong(expected, signal);
            });
        }
    } uninstall;

    scheduler::JobRunner runner(engine);
    const JobKind job = transfer          ? JobKind::Transfer
                        : options.restore ? JobKind::Restore
                                          : JobKind::Backup;
    // Collect() clears earlier stop requests, so g_signal is what still shows a request made
    // before or during collection.
    const JobEnd collected = runner.Collect(job, task);
    // A request that came before the collection cleared the stop flag is honoured here.
    if (g_signal.load() != 0) {
        // A collection that found work has a job open; EndStopped() closes it before returning.
        if (collected == JobEnd::WorkFound) engine.EndStopped();
        return interrupted();
    }
    if (collected != JobEnd::WorkFound) {
        if (collected == JobEnd::Stopped) return interrupted();
        // The line is skipped in a dry run, whose output is only the lists and summary.
        if (!options.dryRun) ConsoleObserver::PrintLine(protocol::FormatLine("Nothing to do"));
        return ExitStatus(engine.report());
    }
    // Nobody is there to look at the Delete list: an emptied or unplugged read side must not
    // empty its backup (or, in a restore, the originals).
    if (!transfer && options.deletionGuard) {
        const scheduler::CollectionResult& found = runner.found();
        // The guard compares the deletions with the target's file count and trips on any read
        // folder that was empty.
        if (scheduler::DeletionGuardTrips(found.filesToDelete, found.targetFiles,
                                          found.emptyReadFolders)) {
            ConsoleObserver::PrintLine(protocol::FormatLine(
                scheduler::DeletionsSkippedText(found.filesToDelete, found.targetFiles)));
            runner.SkipDeletions();
        }
    }
    // A dry run prints the lists after the guard, so deletions it held back do not appear.
    if (options.dryRun) {
        PrintDryRun(engine.state(), job, observer.totals);
        return ExitStatus(engine.report());
    }

    // A request that came while the guard ran stops the job here, before any file is touched.
    if (g_signal.load() != 0) {
        engine.EndStopped();
        return interrupted();
    }
    // The progress line reads the lists after the guard has run. Finish() does nothing when
    // Start() was not called.
    if (options.progress) progress.Start(engine.state());
    const engine::RunResult result = runner.Execute();
    // The line is erased before the process exits so that the shell prompt does not start after
    // it.
    progress.Finish();
    if (result.end == JobEnd::Stopped) return interrupted();
    return ExitStatus(engine.report());
}

}  // namespace corvane::cli
