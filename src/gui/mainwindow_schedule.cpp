// The schedule list of the "Schedule" page, its file, and the scheduler's Start and Stop.

#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/protocolpane.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "scheduler/timing.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace corvane::gui {

void MainWindow::ConnectSchedulePage() {
    connect(m_taskPage->scheduleButton(), &QToolButton::clicked, this, &MainWindow::ScheduleClick);
    connect(m_schedulePage->removeButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton25Click);
    connect(m_schedulePage->startButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton17Click);
    connect(m_schedulePage->stopButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton19Click);
}

QString MainWindow::scheduleFilePath() const {
    return FromUtf8(platform::JoinPath(ToUtf8(m_myfolder), scheduler::kScheduleFileName));
}

void MainWindow::ReadScheduleFile() {
    QListWidget* list = m_schedulePage->scheduleList();
    list->clear();
    try {
        m_schedule = scheduler::ReadScheduleFile(ToUtf8(scheduleFilePath()));
    } catch (const platform::FileError& e) {
        // Writing the empty list at the end would destroy a schedule that is only unreadable
        // for now (a permission, a disk that is not there yet).
        m_schedule = {};
        m_keepScheduleFile = true;
        m_dialogs.error(this, FromUtf8(e.what()));
    }
    for (const auto& path : m_schedule.paths()) list->addItem(FromUtf8(path));
}

void MainWindow::WriteScheduleFile() {
    if (m_keepScheduleFile) return;
    try {
        scheduler::WriteScheduleFile(ToUtf8(scheduleFilePath()), m_schedule);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

void MainWindow::ScheduleClick() {
    const std::string path = ToUtf8(m_statusBar->panelText(0));
    const bool listed = m_schedule.IndexOf(path) >= 0;
    const int index = m_schedule.Add(path);
    if (index < 0) return;
    if (!listed) m_schedulePage->scheduleList()->insertItem(index, FromUtf8(path));
    setPageVisible(m_schedulePage, true);
}

void MainWindow::ToolButton25Click() {
    QListWidget* list = m_schedulePage->scheduleList();
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!selected.isEmpty()) {
        const int row = list->row(selected.first());
        m_schedule.RemoveAt(static_cast<size_t>(row));
        delete list->takeItem(row);
    }
    if (list->count() == 0) {
        setPageVisible(m_schedulePage, false);
        m_pages->setCurrentWidget(m_taskPage);
    }
}

void MainWindow::ToolButton17Click() {
    SchedulePage* page = m_schedulePage;
    exit_disabled = true;
    page->protocol()->clear();
    const auto mode = page->dailyButton()->isChecked()    ? scheduler::TimerMode::Daily
                      : page->weeklyButton()->isChecked() ? scheduler::TimerMode::Weekly
                                                          : scheduler::TimerMode::Interval;
    m_timer1->setInterval(scheduler::TimerPeriod(mode, page->intervalMinutes()->value()));
    m_timer1->start();
    m_schedulerState = SchedulerState::Armed;
    page->startButton()->setEnabled(false);
    page->stopButton()->setEnabled(true);
    if (m_settingsPage->notificationsBox()->isChecked()) {
        page->protocol()->clear();
        WriteProtocol(page->protocol(), QStringLiteral("Scheduled tasks started"));
        SendNotification();
        page->protocol()->clear();
    }
}

void MainWindow::ToolButton19Click() {
    SchedulePage* page = m_schedulePage;
    if (m_settingsPage->notificationsBox()->isChecked()) {
        page->protocol()->clear();
        WriteProtocol(page->protocol(), QStringLiteral("Scheduled tasks stopped"));
        SendNotification();
        page->protocol()->clear();
    }
    m_timer1->stop();
    m_schedulerState = SchedulerState::Stopped;
    page->startButton()->setEnabled(true);
    page->stopButton()->setEnabled(false);
    exit_disabled = false;
}

}  // namespace corvane::gui
