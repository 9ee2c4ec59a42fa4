#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/brand.h"
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/jobcontroller.h"
#include "gui/jobview.h"
#include "gui/listbox.h"
#include "gui/mailer.h"
#include "gui/protocoledit.h"
#include "gui/schedulecontroller.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskeditor.h"
#include "gui/taskfilesbrowser.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "platform/folders.h"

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
    if (m_scheduler) m_scheduler->StopPass();
    delete m_jobs;
    m_jobs = nullptr;
    ShutDown();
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
    m_document.Subscribe(
        [this] { m_statusBar->setPanelText(StatusField::TaskFile, FromUtf8(m_document.path())); });
    connect(m_taskPage->titleEdit(), &QLineEdit::textChanged, this,
            [this](const QString& title) { m_document.SetTitle(ToUtf8(title)); });

    m_trayIcon = new QSystemTrayIcon(ProgramIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    onTrayIconClicked();
            });
    m_currentPage = m_taskPage;
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_currentPage == m_backupPage) onLeftBackupPage();
        m_currentPage = m_pages->currentWidget();
    });

    m_splitters = {
        m_taskPage->treeHeightSplitter(),          m_taskPage->taskFilesWidthSplitter(),
        m_taskPage->folderPanelHeightSplitter(),   m_taskPage->sourceWidthSplitter(),
        m_backupPage->copyWidthSplitter(),         m_backupPage->listPanelHeightSplitter(),
        m_backupPage->replaceHeightSplitter(),     m_transferPage->copyWidthSplitter(),
        m_transferPage->listPanelHeightSplitter(), m_schedulePage->scheduleHeightSplitter(),
        m_restorePage->listPanelHeightSplitter(),  m_restorePage->copyWidthSplitter(),
        m_restorePage->replaceHeightSplitter()};

    connect(m_taskPage->kindGroup(), &RadioGroup::clicked, this, &MainWindow::onKindChanged);
    connect(m_taskPage->saveTaskButton(), &QToolButton::clicked, this, &MainWindow::onSaveTaskAs);
    connect(m_taskPage->newTaskButton(), &QToolButton::clicked, this, &MainWindow::onNewTask);
    connect(m_settingsPage->exitButton(), &QToolButton::clicked, this, &MainWindow::onExit);
    m_mailer = new Mailer(this);
    connect(m_settingsPage->testButton(), &QToolButton::clicked, this, &MainWindow::onSendTestMail);
    connect(m_settingsPage->aboutButton(), &QToolButton::clicked, this, &MainWindow::onAbout);
    connect(m_taskPage->printButton(), &QToolButton::clicked, this, &MainWindow::onPrintTaskList);
    connect(m_taskPage->taskFilesTree(), &FolderTree::pathChanged, m_taskPage->taskFilesList(),
            &DefinitionFileList::setFolder);
    ConnectTaskFilesBrowser();
    m_taskEditor = new TaskEditor(*this);
    ConnectJobPages();
    // After the job pages: a pass's end is handled once the job view has come to rest.
    m_scheduler = new ScheduleController(*this, *m_jobs);
}

QTimer* MainWindow::scheduleTimer() const {
    return m_scheduler->timer();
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

void MainWindow::StartUp(const QString& commandLineFile) {
    m_pages->setCurrentWidget(m_taskPage);

    // The documents folder itself may be missing (a fresh Linux account has none); without
    // it the settings could never be written, so it is created along with the program folder.
    m_programFolder = FromUtf8(platform::ProgramFolder());
    platform::CreateFolderPath(ToUtf8(m_programFolder));

    ReadSettingsFile();
    if (splitter(2)->paneSize() == 0) splitter(2)->setPaneSize(200);

    m_document.SetModified(false);
    onKindChanged();
    m_document.ClearEntries();

    m_scheduler->ReadFile();
    setPageVisible(m_schedulePage, m_schedulePage->scheduleList()->count() > 0);

    if (!m_exitRequested && !commandLineFile.isEmpty() &&
        platform::FileExists(ToUtf8(commandLineFile))) {
        if (OpenTaskFile(commandLineFile)) {
            m_document.SetModified(false);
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
    if (!m_scheduler->closeAllowed()) {
        event->ignore();
        return;
    }
    if (jobRunning()) {
        // The job is stopped first (the file in hand is finished); the window closes when the
        // worker has returned.
        m_closeAfterJob = true;
        onStopJob();
        event->ignore();
        return;
    }
    if (!MayLeaveTask()) {
        event->ignore();
        return;
    }
    m_document.ClearEntries();
    // The folder views never watch the file system, so there is nothing to switch off.
    event->accept();
}

void MainWindow::onExit() {
    if (!MayLeaveTask()) return;
    EndProgram();
}

void MainWindow::EndProgram() {
    m_exitRequested = true;
    // A running pass ends with the file in hand; the shutdown waits for it.
    m_scheduler->StopPass();
    // exit(), not quit(): quit() would ask the windows to close and so run closeEvent.
    QCoreApplication::exit(0);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) onMinimized();
}

void MainWindow::onMinimized() {
    // Without a notification area a hidden window could not be brought back.
    if (!m_scheduler || !scheduleTimer()->isActive() || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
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

void MainWindow::onTrayIconClicked() {
    m_trayIcon->hide();
    showMaximized();
    raise();
    activateWindow();
}

void MainWindow::onLeftBackupPage() {
    m_backupPage->startButton()->hide();
}

void MainWindow::ShutDown() {
    if (m_destroyed) return;
    m_destroyed = true;
    if (m_programFolder.isEmpty()) return;  // StartUp never ran: nothing was read, nothing to keep
    m_scheduler->WriteFile();
    try {
        settings::WriteSettings(ToUtf8(settingsFilePath()), CollectSettings());
    } catch (const std::exception& e) {
        // At the end of the program there is nobody left to tell but the log.
        qWarning("%s", e.what());
    }
}

}  // namespace corvane::gui
