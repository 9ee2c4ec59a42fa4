/*
 * Maps each job kind to its page in the main window and applies queued job events to that page's
 * protocol, lists, progress bar and group titles, and to the status bar fields. Apply handles one
 * event at a time. The kinds that the observer methods never produce (collection and execution
 * starts, calls, the finished marker) are routed to the handlers below. CollectionStarted,
 * ExecutionStarted, Stopped and Reset decide which tabs and tool buttons are visible, and SetBusy
 * enables the collect buttons. Their effects therefore combine in the order a job runs: collect,
 * start, then stop, end or discard.
 */
#include "engine/job_texts.h"
#include "gui/jobview.h"

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/jobevents.h"
#include "gui/listbox.h"
#include "gui/mainwindow.h"
#include "gui/protocoledit.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "tasks/task.h"

#include <QProgressBar>
#include <QTabWidget>

#include <algorithm>

namespace corvane::gui {

using engine::JobKind;
using engine::WorkKind;

// Transfer breaks out of the switch instead of returning, so any other value also gets the
// transfer page.
JobPage* JobView::page(JobKind job) const {
    switch (job) {
        case JobKind::Backup:
            return m_window.backupPage();
        case JobKind::Restore:
            return m_window.restorePage();
        case JobKind::Transfer:
            break;
    }
    return m_window.transferPage();
}

std::vector<WorkKind> JobView::ListsOf(JobKind job) const {
    return page(job)->works();
}

void SetProgress(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    // QProgressBar shows a busy bar for an empty range and ignores a value outside its range.
    const std::int64_t top = std::max<std::int64_t>(maximum, 0);
    // For example, maximum 0 with position 5 gives range 0..1 and value 0, an empty bar; maximum
    // 10 with position 12 gives value 10, a full one.
    bar->setRange(0, static_cast<int>(std::max<std::int64_t>(top, 1)));
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, top)));
}

ProtocolEdit* JobView::pane(JobKind job) const {
    return page(job)->protocol();
}

QGroupBox* JobView::protocolGroup(JobKind job) const {
    return page(job)->protocolGroup();
}

QProgressBar* JobView::bar(JobKind job) const {
    return page(job)->progressBar();
}

ListBox* JobView::list(JobKind job, WorkKind work) const {
    return page(job)->list(work);
}

QGroupBox* JobView::group(JobKind job, WorkKind work) const {
    return page(job)->group(work);
}

QToolButton* JobView::collectButton(JobKind job) const {
    return page(job)->collectButton();
}

QToolButton* JobView::startButton(JobKind job) const {
    return page(job)->startButton();
}

QToolButton* JobView::stopButton(JobKind job) const {
    return page(job)->stopButton();
}

void JobView::ClearPanels() {
    // Empties every job field of the status bar, so no total, speed or time left from an earlier
    // run stays on show.
    for (StatusField field : kJobStatusFields) m_window.statusBar1()->setPanelText(field, {});
}

void JobView::ResetHeadings(JobKind page) {
    // Uses the heading without totals; TotalsFound later replaces these with headings that carry
    // the counts.
    for (WorkKind box : {WorkKind::Delete, WorkKind::Copy, WorkKind::Replace})
        group(page, box)->setTitle(FromUtf8(engine::ListHeading(box)));
}

void JobView::SetStatus(StatusField field, const std::string& text) {
    m_window.statusBar1()->setPanelText(field, FromUtf8(text));
}

// The event is taken by non-const reference because ListContents moves its content out, leaving
// that event's content null after Apply.
void JobView::Apply(JobEvent& event) {
    using Kind = JobEvent::Kind;
    const JobKind page = event.page;
    switch (event.kind) {
        case Kind::CollectionBegun:
            // A transfer's collection leaves the failure colour of its protocol alone.
            if (page != JobKind::Transfer) SetFailureColour(protocolGroup(page), false);
            pane(page)->clear();
            for (WorkKind box : ListsOf(page)) list(page, box)->clear();
            ClearPanels();
            if (page != JobKind::Transfer) ResetHeadings(page);
            break;
        case Kind::ProtocolLines:
            // One insertion per batch, since Push gathered consecutive lines into event.lines.
            pane(page)->InsertLines(event.lines);
            break;
        case Kind::ItemFailed:
            SetFailureColour(protocolGroup(page), true);
            break;
        case Kind::Progress:
            SetProgress(bar(page), event.position, event.maximum);
            break;
        case Kind::TotalsFound:
            SetStatus(StatusField::SourceFiles, engine::SourceFilesText(event.totals));
            SetStatus(StatusField::TargetFiles, engine::TargetFilesText(event.totals));
            SetStatus(StatusField::FilesToCopy, engine::CarryText(page, event.totals));
            // The transfer page's group titles are never changed; only backup and restore headings
            // carry totals.
            if (page != JobKind::Transfer) {
                for (WorkKind box : {WorkKind::Delete, WorkKind::Copy, WorkKind::Replace})
                    group(page, box)->setTitle(
                        FromUtf8(engine::ListHeading(page, box, event.totals)));
            }
            break;
        case Kind::SpeedMeasured:
            SetStatus(StatusField::Speed, engine::SpeedText(event.speed));
            SetStatus(StatusField::TimeLeft, engine::TimeLeftText(event.speed));
            break;
        case Kind::StepEnded:
            // A backup brings its newest line into view after its copies and its replacements.
            if (page == JobKind::Backup &&
                (event.step == engine::Step::CopyFiles || event.step == engine::Step::ReplaceFiles))
                pane(page)->ScrollToNewest();
            break;
        case Kind::ListContents:
            // Moves the index built on the worker into the model; a null content empties the list.
            list(page, event.box)->lines()->setContent(std::move(event.content));
            break;
        case Kind::ItemsDone:
            // For each path, removes the first equal line still listed; a path that is not listed
            // is skipped.
            list(page, event.box)->lines()->removeFirstEqual(event.lines);
            break;
        case Kind::JobStopped:
            Stopped();
            break;
        case Kind::WorkDiscarded:
            Reset();
            break;
        case Kind::JobEnded:
            // Start appears only when the collection found work. Completed clears the status
            // fields and brings the newest protocol line into view, and only the backup page gets
            // its plain headings back.
            if (event.end == engine::JobEnd::WorkFound) startButton(page)->show();
            if (event.end == engine::JobEnd::Completed) {
                ClearPanels();
                if (page == JobKind::Backup) ResetHeadings(page);
                pane(page)->ScrollToNewest();
            }
            break;
        // The last four kinds come from direct Push calls rather than observer methods, which
        // keeps them in order among the job's events.
        case Kind::CollectionStarted:
            CollectionStarted(page, event.scheduled);
            break;
        case Kind::ExecutionStarted:
            ExecutionStarted(page, event.scheduled);
            break;
        case Kind::Call:
            if (event.call) event.call();
            break;
        case Kind::Finished:
            // Finished changes no control here.
            break;
    }
}

void JobView::CollectionStarted(JobKind page, bool scheduled) {
    MainWindow& w = m_window;
    if (page != JobKind::Transfer) SetFailureColour(protocolGroup(page), false);
    // Trace: a backup collection hides the backup and restore collect buttons and leaves the
    // transfer one; a transfer collection hides only its own.
    for (JobKind other : {JobKind::Backup, JobKind::Restore, JobKind::Transfer})
        if (other == page || (page != JobKind::Transfer && other != JobKind::Transfer))
            collectButton(other)->hide();
    stopButton(page)->show();

    // Only the collecting job's page remains as a tab, and the schedule tab stays when the
    // collection is scheduled.
    w.setPageVisible(w.taskPage(), false);
    w.setPageVisible(w.settingsPage(), false);
    if (!scheduled) w.setPageVisible(w.schedulePage(), false);
    w.setPageVisible(w.backupPage(), page == JobKind::Backup);
    w.setPageVisible(w.restorePage(), page == JobKind::Restore);
    w.setPageVisible(w.transferPage(), page == JobKind::Transfer);

    // The page is emptied here as well as on CollectionBegun, so it is blank even before that
    // queued event is applied.
    for (WorkKind box : ListsOf(page)) list(page, box)->clear();
    if (page != JobKind::Transfer) ResetHeadings(page);
    pane(page)->clear();
    ClearPanels();
}

void JobView::ExecutionStarted(JobKind page, bool scheduled) {
    MainWindow& w = m_window;
    // The job's own page is not shown again here; it stays as CollectionStarted left it.
    startButton(page)->hide();
    // The percentage means something only while files are being done.
    bar(page)->setTextVisible(true);
    w.setPageVisible(w.taskPage(), false);
    w.setPageVisible(w.settingsPage(), false);
    if (!scheduled) w.setPageVisible(w.schedulePage(), false);
    if (page != JobKind::Backup) w.setPageVisible(w.backupPage(), false);
    if (page != JobKind::Restore) w.setPageVisible(w.restorePage(), false);
    if (page != JobKind::Transfer) w.setPageVisible(w.transferPage(), false);
}

void JobView::Stopped() {
    // All three pages are handled, because Stopped carries no page.
    for (JobKind page : {JobKind::Transfer, JobKind::Backup, JobKind::Restore}) {
        SetFailureColour(protocolGroup(page), false);
        startButton(page)->hide();
        stopButton(page)->hide();
    }
    // A stopped transfer would otherwise leave its files listed, though nothing will move them.
    list(JobKind::Transfer, WorkKind::Move)->clear();
    list(JobKind::Transfer, WorkKind::Copy)->clear();
    // A maximum of 0 gives an empty bar.
    SetProgress(bar(JobKind::Transfer), 0, 0);
}

void JobView::Reset() {
    MainWindow& w = m_window;
    // Only the backup and restore pages are emptied; the transfer page's lists and bar are left as
    // they are.
    for (JobKind page : {JobKind::Backup, JobKind::Restore}) {
        ResetHeadings(page);
        for (WorkKind box : {WorkKind::Copy, WorkKind::Replace, WorkKind::Delete})
            list(page, box)->clear();
        QProgressBar* progress = bar(page);
        // Position 0 with the bar's own maximum keeps its range and empties it.
        SetProgress(progress, 0, progress->maximum());
    }
    ClearPanels();
    w.setPageVisible(w.taskPage(), true);
    w.setPageVisible(w.settingsPage(), true);
    // The task kind decides which pages return: a backup task shows the backup and restore pages,
    // any other the transfer page. The task page's option groups follow the same choice.
    const bool backup = tasks::IsBackup(w.TaskKind());
    w.taskPage()->backupOptions()->setEnabled(backup);
    w.taskPage()->transferOptions()->setEnabled(!backup);
    w.setPageVisible(w.backupPage(), backup);
    w.setPageVisible(w.restorePage(), backup);
    w.setPageVisible(w.transferPage(), !backup);
    // The collection hid the "Schedule" tab; it belongs to the schedule list, not to the job.
    w.setPageVisible(w.schedulePage(), w.schedulePage()->scheduleList()->count() > 0);
    // Every collect button comes back and every Stop button goes.
    for (JobKind page : {JobKind::Backup, JobKind::Restore, JobKind::Transfer}) {
        collectButton(page)->show();
        stopButton(page)->hide();
    }
}

void JobView::SetBusy(bool busy) {
    for (JobKind page : {JobKind::Backup, JobKind::Restore, JobKind::Transfer}) {
        collectButton(page)->setEnabled(!busy);
        // Text is only switched off here; ExecutionStarted switches it on for the running page.
        if (!busy) bar(page)->setTextVisible(false);
    }
}

}  // namespace corvane::gui
