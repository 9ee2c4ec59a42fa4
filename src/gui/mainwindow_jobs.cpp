// The job pages' handlers: "Collect Files", Start and Stop on "Data Backup", "Restore Data" and
// "Data Transfer", the view's reset, and the protocol's saving and printing.

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/jobcontroller.h"
#include "gui/jobview.h"
#include "gui/mainwindow.h"
#include "gui/protocoledit.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "platform/error.h"

#include <QFileInfo>
#include <QPrinter>
#include <QToolButton>

namespace corvane::gui {

using engine::JobEnd;
using engine::JobKind;

// Must run before any job button can be clicked: the handlers below use m_jobView directly. Events
// from the worker go through the sink to the view's Apply, busyChanged drives SetBusy, and
// JobController::finished runs JobFinished.
void MainWindow::ConnectJobPages() {
    m_jobs = new JobController(this);
    m_jobView = std::make_unique<JobView>(*this);
    m_jobs->setSink([this](JobEvent& event) { m_jobView->Apply(event); });
    connect(m_jobs, &JobController::busyChanged, this,
            [this](bool busy) { m_jobView->SetBusy(busy); });
    connect(m_jobs, &JobController::finished, this, &MainWindow::JobFinished);

    connect(m_backupPage->collectButton(), &QToolButton::clicked, this,
            [this] { onCollectBackup(); });
    connect(m_restorePage->collectButton(), &QToolButton::clicked, this,
            [this] { onCollectRestore(); });
    connect(m_transferPage->collectButton(), &QToolButton::clicked, this,
            [this] { onCollectTransfer(); });
    connect(m_backupPage->startButton(), &QToolButton::clicked, this, [this] { onStartBackup(); });
    connect(m_restorePage->startButton(), &QToolButton::clicked, this,
            [this] { onStartRestore(); });
    connect(m_transferPage->startButton(), &QToolButton::clicked, this,
            [this] { onStartTransfer(); });
    // Each page's Stop, Save Protocol and Print Protocol buttons are wired here; the lambdas
    // capture their own kind, so the protocol handlers know which pane to use.
    for (JobKind job : {JobKind::Backup, JobKind::Restore, JobKind::Transfer}) {
        JobPage* page = m_jobView->page(job);
        connect(page->stopButton(), &QToolButton::clicked, this, &MainWindow::onStopJob);
        connect(page->saveProtocolButton(), &QToolButton::clicked, this,
                [this, job] { onSaveProtocol(job); });
        connect(page->printProtocolButton(), &QToolButton::clicked, this,
                [this, job] { onPrintProtocol(job); });
    }
}

// False before ConnectJobPages has created the controller, and whenever the worker is idle.
bool MainWindow::jobRunning() const {
    return m_jobs && m_jobs->busy();
}

bool MainWindow::onCollectBackup() {
    return CollectFiles(JobKind::Backup);
}
bool MainWindow::onCollectRestore() {
    return CollectFiles(JobKind::Restore);
}
bool MainWindow::onCollectTransfer() {
    return CollectFiles(JobKind::Transfer);
}
bool MainWindow::onStartBackup() {
    return StartJob(JobKind::Backup);
}
bool MainWindow::onStartRestore() {
    return StartJob(JobKind::Restore);
}
bool MainWindow::onStartTransfer() {
    return StartJob(JobKind::Transfer);
}

bool MainWindow::CollectFiles(JobKind page) {
    if (jobRunning()) return false;
    tasks::Task task = currentTask();
    // A backup or restore of a task without entries does nothing at all; a transfer goes
    // through its steps and ends as a stop does.
    if (page != JobKind::Transfer && task.entries.empty()) return false;
    m_jobView->CollectionStarted(page);
    scheduler::JobRunner& runner = m_jobs->runner();
    // The task is moved into the job by value, so edits in the window while it runs do not reach
    // the worker. The runner is captured by reference and belongs to the controller. Returns
    // whether the controller accepted the job.
    return m_jobs->Start([&runner, task = std::move(task), page](engine::SyncEngine& engine) {
        return JobController::Summarize(engine, runner.Collect(page, task));
    });
}

// Start is hidden at once and stays hidden when the user answers No or the job is refused.
bool MainWindow::StartJob(JobKind page) {
    if (jobRunning()) return false;
    m_jobView->startButton(page)->hide();
    if (page != JobKind::Transfer) {
        const JobSummary& found = m_jobs->lastSummary();
        // The warning depends on the summary of the last collection. For example, 0.5 deleted
        // megabytes with no overwrites starts without a question, while 1.0 asks.
        if (found.overwritesOrDeletes || found.deleteMegabytes >= 1) {
            MessageRequest question;
            question.icon = QMessageBox::Warning;
            question.title = QStringLiteral("Start Backup Data");
            question.text = QStringLiteral("Files will be overwritten and/or deleted! Continue?");
            question.buttons = QMessageBox::Yes | QMessageBox::No;
            question.defaultButton = QMessageBox::No;
            // No leaves the lists as they are, until Stop.
            if (m_dialogs.message(this, question) != QMessageBox::Yes) return false;
            // The scheduler may have begun a pass while the question was open.
            if (jobRunning()) return false;
        }
    }
    // Only a transfer, or an answered Yes, reaches this point.
    m_jobView->ExecutionStarted(page);
    scheduler::JobRunner& runner = m_jobs->runner();
    // The page's Start button shows only after its own collection found work.
    return m_jobs->Start([&runner](engine::SyncEngine& engine) {
        const engine::RunResult result = runner.Execute();
        // The engine's work lists are emptied after each execution, so the next Start cannot run
        // them again without a new collection.
        engine.DiscardWork();
        return JobController::Summarize(engine, result.end, result.failed);
    });
}

// The view comes to rest before the controller is asked to stop. The worker ends the job at its
// next check point, and JobFinished follows then.
void MainWindow::onStopJob() {
    m_jobView->Stopped();
    m_jobView->Reset();
    if (m_jobs) m_jobs->StopJob();
}

void MainWindow::ResetJobPages() {
    m_jobView->Reset();
}

// Runs on the window's thread after every job, whether collection, execution or stop. An error in
// the summary is shown in the error box.
void MainWindow::JobFinished() {
    const JobSummary& summary = m_jobs->lastSummary();
    if (!summary.error.empty()) m_dialogs.error(this, FromUtf8(summary.error));
    if (m_closeAfterJob) {
        // Cleared before close() so that the closeEvent this triggers does not wait for a job
        // again.
        m_closeAfterJob = false;
        close();
    }
}

// The dialog opens in the task files tree's folder. A name without a suffix gets ".rtf": "log"
// becomes "log.rtf", while "log.txt" is kept as it is.
void MainWindow::onSaveProtocol(JobKind page) {
    SaveFileRequest request;
    request.title = QStringLiteral("Save Protocol");
    request.folder = m_taskPage->taskFilesTree()->path();
    request.filter = QStringLiteral("Rich Text Format|*.rtf");
    request.defaultSuffix = QStringLiteral("rtf");
    QString path = m_dialogs.saveFileName(this, request);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".rtf");
    try {
        // A file error while writing is shown in the error box; the pane keeps its lines.
        m_jobView->pane(page)->SaveAsRtf(path);
    } catch (const platform::FileError& e) {
        m_dialogs.error(this, FromUtf8(e.what()));
    }
}

void MainWindow::onPrintProtocol(JobKind page) {
    QPrinter printer;
    printer.setDocName(QStringLiteral("Protocol"));
    // Returns without printing when the print dialog is cancelled.
    if (!m_dialogs.print(this, printer)) return;
    m_jobView->pane(page)->PrintTo(printer);
    // On an error, the message names the output file when printing to a file, otherwise the
    // printer.
    if (printer.printerState() == QPrinter::Error) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        m_dialogs.error(this, where + QStringLiteral(": the protocol could not be printed"));
    }
}

}  // namespace corvane::gui
