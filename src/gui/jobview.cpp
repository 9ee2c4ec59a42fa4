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

using engine::Box;
using engine::Page;

namespace {

BackupPage* BackupOrRestore(const MainWindow& window, Page page) {
    return page == Page::Restore ? window.restorePage() : window.backupPage();
}

}  // namespace

void SetProgress(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    // QProgressBar shows a busy bar for an empty range and ignores a value outside its range.
    const std::int64_t top = std::max<std::int64_t>(maximum, 0);
    bar->setRange(0, static_cast<int>(std::max<std::int64_t>(top, 1)));
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, top)));
}

ProtocolEdit* JobView::pane(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->protocol();
    return BackupOrRestore(m_window, page)->protocol();
}

QGroupBox* JobView::protocolGroup(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->protocolGroup();
    return BackupOrRestore(m_window, page)->protocolGroup();
}

QProgressBar* JobView::bar(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->progressBar();
    return BackupOrRestore(m_window, page)->progressBar();
}

ListBox* JobView::list(Page page, Box box) const {
    if (page == Page::Transfer) {
        TransferPage* transfer = m_window.transferPage();
        return box == Box::Move ? transfer->moveList() : transfer->copyList();
    }
    BackupPage* p = BackupOrRestore(m_window, page);
    switch (box) {
        case Box::Replace:
            return p->replaceList();
        case Box::Delete:
            return p->deleteList();
        default:
            return p->copyList();
    }
}

QGroupBox* JobView::group(Page page, Box box) const {
    if (page == Page::Transfer) {
        TransferPage* transfer = m_window.transferPage();
        return box == Box::Move ? transfer->moveGroup() : transfer->copyGroup();
    }
    BackupPage* p = BackupOrRestore(m_window, page);
    switch (box) {
        case Box::Replace:
            return p->replaceGroup();
        case Box::Delete:
            return p->deleteGroup();
        default:
            return p->copyGroup();
    }
}

QToolButton* JobView::collectButton(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->collectButton();
    return BackupOrRestore(m_window, page)->collectButton();
}

QToolButton* JobView::startButton(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->startButton();
    return BackupOrRestore(m_window, page)->startButton();
}

QToolButton* JobView::stopButton(Page page) const {
    if (page == Page::Transfer) return m_window.transferPage()->stopButton();
    return BackupOrRestore(m_window, page)->stopButton();
}

void JobView::ClearPanels() {
    for (StatusField field : kJobStatusFields) m_window.statusBar1()->setPanelText(field, {});
}

void JobView::Apply(JobEvent& event) {
    using Kind = JobEvent::Kind;
    switch (event.kind) {
        case Kind::ProtocolLines:
            pane(event.page)->InsertLines(event.lines);
            break;
        case Kind::ProtocolCleared:
            pane(event.page)->clear();
            break;
        case Kind::ProtocolScrolled:
            pane(event.page)->ScrollToNewest();
            break;
        case Kind::Failure:
            SetFailureColour(protocolGroup(event.page), true);
            break;
        case Kind::FailureCleared:
            SetFailureColour(protocolGroup(event.page), false);
            break;
        case Kind::Progress:
            SetProgress(bar(event.page), event.position, event.maximum);
            break;
        case Kind::StatusPanel:
            m_window.statusBar1()->setPanelText(static_cast<StatusField>(event.panel),
                                                FromUtf8(event.text));
            break;
        case Kind::Caption:
            group(event.page, event.box)->setTitle(FromUtf8(event.text));
            break;
        case Kind::ListFilled:
            list(event.page, event.box)->lines()->setContent(std::move(event.content));
            break;
        case Kind::ItemsDone:
            list(event.page, event.box)->lines()->removeFirstEqual(event.lines);
            break;
        case Kind::JobStopped:
            Stopped();
            break;
        case Kind::ViewReset:
            Reset();
            break;
        case Kind::JobEnded:
            if (event.end == engine::JobEnd::WorkFound) startButton(event.page)->show();
            break;
        case Kind::CollectionStarted:
            CollectionStarted(event.page, event.scheduled);
            break;
        case Kind::ExecutionStarted:
            ExecutionStarted(event.page, event.scheduled);
            break;
        case Kind::Call:
            if (event.call) event.call();
            break;
        case Kind::Finished:
            break;
    }
}

void JobView::CollectionStarted(Page page, bool scheduled) {
    MainWindow& w = m_window;
    if (page != Page::Transfer) SetFailureColour(protocolGroup(page), false);
    for (Page other : {Page::Backup, Page::Restore, Page::Transfer})
        if (other == page || (page != Page::Transfer && other != Page::Transfer))
            collectButton(other)->hide();
    stopButton(page)->show();

    w.setPageVisible(w.taskPage(), false);
    w.setPageVisible(w.settingsPage(), false);
    if (!scheduled) w.setPageVisible(w.schedulePage(), false);
    w.setPageVisible(w.backupPage(), page == Page::Backup);
    w.setPageVisible(w.restorePage(), page == Page::Restore);
    w.setPageVisible(w.transferPage(), page == Page::Transfer);

    if (page == Page::Transfer) {
        list(page, Box::Move)->clear();
        list(page, Box::Copy)->clear();
    } else {
        for (Box box : {Box::Copy, Box::Replace, Box::Delete}) list(page, box)->clear();
        group(page, Box::Delete)->setTitle(QStringLiteral("Delete"));
        group(page, Box::Copy)->setTitle(QStringLiteral("Copy"));
        group(page, Box::Replace)->setTitle(QStringLiteral("Replace"));
    }
    pane(page)->clear();
    ClearPanels();
}

void JobView::ExecutionStarted(Page page, bool scheduled) {
    MainWindow& w = m_window;
    startButton(page)->hide();
    // The percentage means something only while files are being done.
    bar(page)->setTextVisible(true);
    w.setPageVisible(w.taskPage(), false);
    w.setPageVisible(w.settingsPage(), false);
    if (!scheduled) w.setPageVisible(w.schedulePage(), false);
    if (page != Page::Backup) w.setPageVisible(w.backupPage(), false);
    if (page != Page::Restore) w.setPageVisible(w.restorePage(), false);
    if (page != Page::Transfer) w.setPageVisible(w.transferPage(), false);
}

void JobView::Stopped() {
    for (Page page : {Page::Transfer, Page::Backup, Page::Restore}) {
        SetFailureColour(protocolGroup(page), false);
        startButton(page)->hide();
        stopButton(page)->hide();
    }
    // A stopped transfer would otherwise leave its files listed, though nothing will move them.
    list(Page::Transfer, Box::Move)->clear();
    list(Page::Transfer, Box::Copy)->clear();
    SetProgress(bar(Page::Transfer), 0, 0);
}

void JobView::Reset() {
    MainWindow& w = m_window;
    for (Page page : {Page::Backup, Page::Restore}) {
        group(page, Box::Delete)->setTitle(QStringLiteral("Delete"));
        group(page, Box::Copy)->setTitle(QStringLiteral("Copy"));
        group(page, Box::Replace)->setTitle(QStringLiteral("Replace"));
        for (Box box : {Box::Copy, Box::Replace, Box::Delete}) list(page, box)->clear();
        QProgressBar* progress = bar(page);
        SetProgress(progress, 0, progress->maximum());
    }
    ClearPanels();
    w.setPageVisible(w.taskPage(), true);
    w.setPageVisible(w.settingsPage(), true);
    const bool backup = tasks::IsBackup(w.TaskKind());
    w.taskPage()->backupOptions()->setEnabled(backup);
    w.taskPage()->transferOptions()->setEnabled(!backup);
    w.setPageVisible(w.backupPage(), backup);
    w.setPageVisible(w.restorePage(), backup);
    w.setPageVisible(w.transferPage(), !backup);
    // The collection hid the "Schedule" tab; it belongs to the schedule list, not to the job.
    w.setPageVisible(w.schedulePage(), w.schedulePage()->scheduleList()->count() > 0);
    for (Page page : {Page::Backup, Page::Restore, Page::Transfer}) {
        collectButton(page)->show();
        stopButton(page)->hide();
    }
}

void JobView::SetBusy(bool busy) {
    for (Page page : {Page::Backup, Page::Restore, Page::Transfer}) {
        collectButton(page)->setEnabled(!busy);
        if (!busy) bar(page)->setTextVisible(false);
    }
}

}  // namespace corvane::gui
