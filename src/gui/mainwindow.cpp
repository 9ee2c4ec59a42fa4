#include "gui/mainwindow.h"

#include "gui/backuppage.h"
#include "gui/brand.h"
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/jobcontroller.h"
#include "gui/jobview.h"
#include "gui/listbox.h"
#include "gui/mailer.h"
#include "gui/protocoledit.h"
#include "gui/scheduledrun.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskfilesbrowser.h"
#include "gui/taskeditor.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "platform/folders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace corvane::gui {

MainWindow::MainWindow(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowIcon(ProgramIcon());
    BuildPages();
}

MainWindow::~MainWindow() {
    // The worker may be in the middle of a file: it stops and returns before any control goes.
    // A pass runs no further file.
    if (m_run) m_run->RequestStop();
    delete m_jobs;
    m_jobs = nullptr;
    FormDestroy();
}

void MainWindow::BuildPages() {
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_taskPage = new TaskPage;
    m_backupPage = new BackupPage(BackupPage::Direction::Backup);
    m_restorePage = new BackupPage(BackupPage::Direction::Restore);
    m_transferPage = new TransferPage;
    m_schedulePage = new SchedulePage;
    m_settingsPage = new SettingsPage;
    m_pages->addTab(m_taskPage, QStringLiteral("Task"));
    m_pages->addTab(m_backupPage, QStringLiteral("Data Backup"));
    m_pages->addTab(m_restorePage, QStringLiteral("Restore Data"));
    m_pages->addTab(m_transferPage, QStringLiteral("Data Transfer"));
    m_pages->addTab(m_schedulePage, QStringLiteral("Schedule"));
    m_pages->addTab(m_settingsPage, QStringLiteral("Settings"));
    setCentralWidget(m_pages);

    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_trayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TrayIcon1Click();
    });
    m_currentPage = m_taskPage;
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_currentPage == m_backupPage) TabSheet2Exit();
        m_currentPage = m_pages->currentWidget();
    });

    m_splitters = {m_taskPage->treeHeightSplitter(),
                   m_taskPage->taskFilesWidthSplitter(),
                   m_taskPage->folderPanelHeightSplitter(),
                   m_taskPage->sourceWidthSplitter(),
                   m_backupPage->copyWidthSplitter(),
                   m_backupPage->listPanelHeightSplitter(),
                   m_backupPage->replaceHeightSplitter(),
                   m_transferPage->copyWidthSplitter(),
                   m_transferPage->listPanelHeightSplitter(),
                   m_schedulePage->scheduleHeightSplitter(),
                   m_restorePage->listPanelHeightSplitter(),
                   m_restorePage->copyWidthSplitter(),
                   m_restorePage->replaceHeightSplitter()};

    connect(m_taskPage->kindGroup(), &RadioGroup::clicked, this, &MainWindow::RadioGroup1Click);
    connect(m_taskPage->saveTaskButton(), &QToolButton::clicked, this,
            &MainWindow::SaveTaskButtonClick);
    connect(m_taskPage->newTaskButton(), &QToolButton::clicked, this,
            &MainWindow::NewTaskButtonClick);
    connect(m_settingsPage->exitButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton7Click);
    m_mailer = new Mailer(this);
    connect(m_settingsPage->testButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton6Click);
    connect(m_settingsPage->aboutButton(), &QToolButton::clicked, this,
            &MainWindow::ToolButton27Click);
    connect(m_taskPage->printButton(), &QToolButton::clicked, this, &MainWindow::ToolButton9Click);
    connect(m_taskPage->taskFilesTree(), &FolderTree::pathChanged, m_taskPage->taskFilesList(),
            &DefinitionFileList::setFolder);
    ConnectTaskFilesBrowser();
    m_taskEditor = new TaskEditor(*this);
    ConnectJobPages();
    ConnectSchedulePage();
}

void MainWindow::setPageVisible(QWidget* page, bool visible) {
    m_pages->setTabVisible(m_pages->indexOf(page), visible);
}

bool MainWindow::isPageVisible(QWidget* page) const {
    return m_pages->isTabVisible(m_pages->indexOf(page));
}

PaneSplitter* MainWindow::splitter(int number) const {
    return m_splitters.at(static_cast<size_t>(number - 1));
}

void MainWindow::FormCreate(const QString& commandLineFile) {
    exit_disabled = false;
    m_pages->setCurrentWidget(m_taskPage);

    // The documents folder itself may be missing (a fresh Linux account has none); without
    // it the settings could never be written, so it is created along with the program folder.
    m_myfolder = FromUtf8(platform::ProgramFolder());
    platform::CreateFolderPath(ToUtf8(m_myfolder));

    ReadSettingsFile();
    if (splitter(2)->paneSize() == 0) splitter(2)->setPaneSize(200);

    modified = false;
    RadioGroup1Click();
    sequence.clear();

    ReadScheduleFile();
    setPageVisible(m_schedulePage, m_schedulePage->scheduleList()->count() > 0);

    if (!m_exitRequested && !commandLineFile.isEmpty() &&
        platform::FileExists(ToUtf8(commandLineFile))) {
        if (LoadDefinitionFile(commandLineFile)) {
            modified = false;
            ClearJobPages();
            m_backupPage->startButton()->hide();
            m_restorePage->startButton()->hide();
            m_transferPage->startButton()->hide();
        }
    }
}

void MainWindow::showFirstTime() {
    const bool maximized = isMaximized();
    if (maximized) setWindowState(windowState() & ~Qt::WindowMaximized);
    if (const QScreen* screen = this->screen()) {
        const QRect desktop = screen->virtualGeometry();
        const int x = desktop.left() + (desktop.width() - width()) / 2;
        const int y = desktop.top() + (desktop.height() - height()) / 2;
        move(std::max(x, desktop.left()), std::max(y, desktop.top()));
    }
    if (maximized)
        showMaximized();
    else
        show();
}

void MainWindow::ClearJobPages() {
    for (BackupPage* page : {m_backupPage, m_restorePage}) {
        page->copyList()->clear();
        page->replaceList()->clear();
        page->deleteList()->clear();
        page->protocol()->clear();
        page->deleteGroup()->setTitle(QStringLiteral("Files to be deleted"));
    }
    m_transferPage->copyList()->clear();
    m_transferPage->moveList()->clear();
    m_transferPage->protocol()->clear();
    for (StatusField field : kJobStatusFields) m_statusBar->setPanelText(field, {});
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_exitRequested) {
        event->accept();
        return;
    }
    if (exit_disabled) {
        event->ignore();
        return;
    }
    if (jobRunning()) {
        // The job is stopped first (the file in hand is finished); the window closes when the
        // worker has returned.
        m_closeAfterJob = true;
        StopBackupClick();
        event->ignore();
        return;
    }
    if (!MayLeaveTask()) {
        event->ignore();
        return;
    }
    sequence.clear();
    // The folder views never watch the file system, so there is nothing to switch off.
    event->accept();
}

void MainWindow::ToolButton7Click() {
    if (!MayLeaveTask()) return;
    EndProgram();
}

void MainWindow::EndProgram() {
    m_exitRequested = true;
    // A running pass ends with the file in hand; the shutdown waits for it.
    if (m_run) m_run->RequestStop();
    // exit(), not quit(): quit() would ask the windows to close and so run FormClose.
    QCoreApplication::exit(0);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) ApplicationEvents1Minimize();
}

void MainWindow::ApplicationEvents1Minimize() {
    // Without a notification area a hidden window could not be brought back.
    if (!m_timer1->isActive() || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_trayIcon->show();
    // Hidden while its state change is still being handled, the window would be shown again
    // (seen on X11): it leaves the screen once the change is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isMinimized() && m_trayIcon->isVisible()) hide();
        },
        Qt::QueuedConnection);
}

void MainWindow::TrayIcon1Click() {
    m_trayIcon->hide();
    showMaximized();
    raise();
    activateWindow();
}

void MainWindow::TabSheet2Exit() { m_backupPage->startButton()->hide(); }

void MainWindow::FormDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    if (m_myfolder.isEmpty()) return;  // FormCreate never ran: nothing was read, nothing to keep
    WriteScheduleFile();
    try {
        settings::WriteSettings(ToUtf8(settingsFilePath()), CollectSettings());
    } catch (const std::exception& e) {
        // At the end of the program there is nobody left to tell but the log.
        qWarning("%s", e.what());
    }
}

}  // namespace corvane::gui
