// Start-up and shutdown of the main window, and the settings it keeps.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <csignal>

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/schedulecontroller.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/termination.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "settings/settings.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

// Start-up defaults, the named controls, writing and reading the settings file, the ways the
// window can end, and a few layout behaviours.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Several tests end one window and start another, so closing must not quit the application's
    // event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void firstStartWithoutSettings();
    void everyNamedControlIsThere();
    void aNormalEndWritesEveryKeyInOrder();
    void settingsComeBackAfterARestart();
    void aMalformedSettingGivesOneErrorAndTheDefault();
    void aZeroWidthOfTaskFilesComesBackAs200();
    void storedPaneSizesTakeEffectOnScreen();
    void closingWithAModifiedTaskOffersSaveAs();
    void closingIsRefusedWhileTheSchedulerRuns();
    void exitSkipsTheCloseHandlingButWritesTheSettings();
    void aTerminationRequestEndsLikeExit();
    void aTerminationRequestDuringAStartUpBoxEndsTheProgram();
    void aWindowSizeBeyondTheScreenIsFittedToIt();
    void aStatusTextTooWideIsCutInTheMiddle();
    void leavingDataBackupHidesStartBackup();
    void minimizingAndTheNotificationArea();
};

// With no settings file the window starts with its defaults, creates the program folder and shows
// no message box.
void MainWindowTest::firstStartWithoutSettings() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);

    QVERIFY(dialogs.messages.empty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Corvane"));
    QCOMPARE(window->size(), QSize(800, 600));
    QVERIFY(!window->isMaximized());
    QCOMPARE(window->programFolder(), home.programFolder());
    QVERIFY(QDir(home.programFolder()).exists());  // documents folder created on the way

    QTabWidget* pages = window->pageControl();
    // Tab captions and object names are numbered differently: the third tab is TabSheet5 and the
    // fourth TabSheet3.
    const QStringList captions = {"Task", "Data Backup", "Restore Data", "Data Transfer",
                                  "Schedule", "Settings"};
    const QStringList names = {"TabSheet1", "TabSheet2", "TabSheet5", "TabSheet3",
                               "TabSheet4", "TabSheet6"};
    QCOMPARE(pages->count(), 6);
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->tabText(i), captions[i]);
        QCOMPARE(pages->widget(i)->objectName(), names[i]);
    }
    QCOMPARE(pages->currentWidget(), window->taskPage());
    // At start only the Task and Settings pages are visible; the other four stay hidden.
    QVERIFY(window->isPageVisible(window->taskPage()));
    QVERIFY(window->isPageVisible(window->settingsPage()));
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    QVERIFY(!window->isPageVisible(window->backupPage()));
    QVERIFY(!window->isPageVisible(window->restorePage()));
    QVERIFY(!window->isPageVisible(window->transferPage()));

    SchedulePage* schedule = window->schedulePage();
    // Schedule defaults: interval mode at 60 minutes, both hours 0, Monday, and Stop disabled
    // since nothing runs.
    QVERIFY(schedule->intervalButton()->isChecked());
    QCOMPARE(schedule->intervalMinutes()->value(), 60);
    QCOMPARE(schedule->dailyHour()->value(), 0);
    QCOMPARE(schedule->weeklyHour()->value(), 0);
    QCOMPARE(schedule->weekday()->currentText(), QStringLiteral("Monday"));
    QVERIFY(!schedule->stopButton()->isEnabled());
    SettingsPage* mail = window->settingsPage();
    QVERIFY(!mail->notificationsBox()->isChecked());
    QVERIFY(!mail->authenticationBox()->isChecked());
    QCOMPARE(mail->portEdit()->text(), QStringLiteral("25"));
    QVERIFY(mail->accountEdit()->text().isEmpty());
    QCOMPARE(window->taskPage()->taskFilesTree()->path(), home.programFolder());

    // The Schedule button and the Start and Stop buttons of the three working pages start hidden.
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
    for (QToolButton* button :
         {window->backupPage()->startButton(), window->backupPage()->stopButton(),
          window->restorePage()->startButton(), window->restorePage()->stopButton(),
          window->transferPage()->startButton(), window->transferPage()->stopButton()})
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));

    // widths[i] is the expected width of StatusField(i); every panel also starts with empty text.
    const int widths[] = {400, 250, 250, 250, 100, 150};
    for (int i = 0; i < kStatusFieldCount; ++i) {
        QCOMPARE(window->statusBar1()->panel(static_cast<StatusField>(i))->sizeHint().width(),
                 widths[i]);
        QVERIFY(window->statusBar1()->panelText(static_cast<StatusField>(i)).isEmpty());
    }
    // A default-constructed Settings supplies the expected pane size of each of the 13 splitters;
    // splitter n maps to splitters[n - 1].
    const settings::Settings defaults;
    for (int n = 1; n <= 13; ++n)
        QCOMPARE(window->splitter(n)->paneSize(), defaults.splitters[static_cast<size_t>(n - 1)]);
    QVERIFY(window->document().entries().empty());
    // With no schedule running, closing is allowed.
    QVERIFY(window->scheduleController()->closeAllowed());
}

// Every listed name must occur exactly once among the window's descendants. Where a text is given,
// it must match the button text or the group box title.
void MainWindowTest::everyNamedControlIsThere() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    const struct {
        const char* name;
        const char* text;  // caption, title or nullptr
    } controls[] = {
        {"NewTaskButton", "New"}, {"SaveTaskButton", "Save as..."}, {"ToolButton9", "Print"},
        {"ToolButton13", "Refresh"}, {"Schedule1", "Schedule"}, {"HelpButton", "Help"},
        {"Edit1", nullptr}, {"RadioGroup1", "Task"}, {"RadioGroup2", "Backup Options"},
        {"RadioGroup3", "Transfer Options"}, {"GroupBox3", "Task Files"},
        {"ShellTreeView1", nullptr}, {"ShellListView1", nullptr}, {"Panel4", nullptr},
        {"GroupBox1", "Data Source"}, {"GroupBox2", "Data Target"}, {"ShellTreeView2", nullptr},
        {"ShellTreeView3", nullptr}, {"ToolBar9", nullptr}, {"ToolButton5", "Add Directory"},
        {"AddTaskButton", "Add"}, {"EditTaskButton", "Edit"}, {"DeleteTaskButton", "Remove"},
        {"Addmydocs", "my docs"}, {"Label1", nullptr}, {"ListBox1", nullptr}, {"Panel2", nullptr},
        {"BackupFiles", "Collect Files"}, {"StartBackup", "Start Backup"}, {"StopBackup", "Stop"},
        {"ToolButton2", "Save Protocol"}, {"ToolButton3", "Print Protocol"},
        {"RestoreFiles", "Collect Files"}, {"StartRestore", "Start Restore"},
        {"StopRestore", "Stop"}, {"ToolButton11", "Save Protocol"},
        {"ToolButton12", "Print Protocol"}, {"TransferFiles", "Collect Files"},
        {"StartTransfer", "Start Transfer"}, {"StopTransfer", "Stop"},
        {"ToolButton15", "Save Protocol"}, {"ToolButton16", "Print Protocol"},
        {"GroupBox4", "Copy"}, {"GroupBox5", "Replace"}, {"GroupBox9", "Delete"},
        {"GroupBox6", "Protocol"}, {"GroupBox8", "Copy"}, {"GroupBox11", "Replace"},
        {"GroupBox10", "Delete"}, {"GroupBox7", "Protocol"}, {"GroupBox14", "Copy"},
        {"GroupBox12", "Move"}, {"GroupBox13", "Protocol"}, {"Panel1", nullptr},
        {"Panel6", nullptr}, {"Panel8", nullptr},
        {"ListBox2", nullptr}, {"ListBox3", nullptr}, {"ListBox4", nullptr},
        {"ListBox5", nullptr}, {"ListBox6", nullptr}, {"ListBox7", nullptr},
        {"ListBox8", nullptr}, {"ListBox9", nullptr}, {"RichEdit1", nullptr},
        {"RichEdit2", nullptr}, {"RichEdit3", nullptr}, {"ProgressBar1", nullptr},
        {"ProgressBar2", nullptr}, {"ProgressBar3", nullptr},
        {"GroupBox19", "Scheduled Backups and Data Transfers"}, {"ToolButton25", "Remove"},
        {"ToolButton17", "Start"}, {"ToolButton19", "Stop"}, {"RadioButton1", "Interval (min)"},
        {"RadioButton2", "Daily (h)"}, {"RadioButton3", "Weekly (day/h)"}, {"UpDown1", nullptr},
        {"UpDown2", nullptr}, {"UpDown3", nullptr}, {"ComboBox1", nullptr},
        {"ListBox10", nullptr}, {"GroupBox15", "Protocol"}, {"RichEdit4", nullptr},
        {"ToolButton27", "About"}, {"ToolButton6", "Test"}, {"ToolButton7", "Exit"},
        {"PageControl2", nullptr}, {"TabSheet9", nullptr},
        {"CheckBox1", "e-Mail notifications for scheduled tasks"},
        {"CheckBox2", "Server requires authentication"}, {"LabeledEdit1", nullptr},
        {"LabeledEdit2", nullptr}, {"LabeledEdit3", nullptr}, {"LabeledEdit6", nullptr},
        {"LabeledEdit8", nullptr}, {"StatusBar1", nullptr}, {"PageControl1", nullptr},
    };
    for (const auto& control : controls) {
        const QString name = QString::fromLatin1(control.name);
        const auto found = window->findChildren<QWidget*>(name);
        // One match only: a duplicate name would make every lookup by that name ambiguous.
        QVERIFY2(found.size() == 1, qPrintable(name));
        if (!control.text) continue;
        QString text;
        // Buttons are read by text() and group boxes by title(). Any other widget leaves text
        // empty, so a caption listed for it fails the check.
        if (auto* button = qobject_cast<QAbstractButton*>(found[0]))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(found[0]))
            text = group->title();
        QVERIFY2(text == QString::fromLatin1(control.text), qPrintable(name + ": " + text));
    }
    for (int n = 1; n <= 13; ++n)
        QCOMPARE(window->splitter(n)->objectName(), QStringLiteral("Splitter%1").arg(n));
    QCOMPARE(window->settingsPage()->innerPages()->tabText(0), QStringLiteral("e-Mail"));
    QCOMPARE(window->taskPage()->kindGroup()->item(1)->text(), QStringLiteral("Data Transfer"));
    QCOMPARE(window->taskPage()->backupOptions()->item(1)->text(),
             QStringLiteral("Keep deleted files"));
    QCOMPARE(window->taskPage()->transferOptions()->item(1)->text(),
             QStringLiteral("Move new data"));
}

// The first shutdown must write the same bytes as WriteSettings does from the defaults, with every
// key of WrittenKeys in table order.
void MainWindowTest::aNormalEndWritesEveryKeyInOrder() {
    TestHome home;
    ScriptedDialogs dialogs;
    // The file-type registration cannot succeed here: a file stands where its folder would go.
    WriteBytes(home.file(QStringLiteral(".local/share")), "x");
    // Start and end at once; the window's destruction writes the settings file.
    StartMainWindow(dialogs).reset();

    settings::Settings defaults;
    // The one difference from plain defaults: the definition folder is the program folder.
    defaults.definitionFolder = ToUtf8(home.programFolder());
    const QString expected = home.file(QStringLiteral("expected.ini"));
    settings::WriteSettings(ToUtf8(expected), defaults);
    QCOMPARE(ReadBytes(home.settingsFile()), ReadBytes(expected));
    // Every key of the table, in its order, and no registration mark before a registration.
    const QList<QByteArray> lines = ReadBytes(home.settingsFile()).split('\n');
    int key = 0;
    const auto keys = settings::WrittenKeys();
    for (const QByteArray& line : lines) {
        // Section headers and blank lines carry no key and are skipped.
        if (line.isEmpty() || line.startsWith('[')) continue;
        QVERIFY(static_cast<size_t>(key) < keys.size());
        QCOMPARE(line.left(line.indexOf('=')), QByteArray(keys[static_cast<size_t>(key++)].key));
        QVERIFY(line.endsWith('\r'));
    }
    // No key of the table is missing at the end of the file.
    QCOMPARE(static_cast<size_t>(key), keys.size());
}

// Every kind of setting survives a shutdown and a restart. A vanished task-files folder falls back
// to the program folder.
void MainWindowTest::settingsComeBackAfterARestart() {
    TestHome home;
    ScriptedDialogs dialogs;
    const QString folder = home.file(QStringLiteral("tasks"));
    QDir().mkpath(folder);
    {
        auto window = StartMainWindow(dialogs);
        window->resize(700, 500);  // within the test screen: a larger size is fitted to it
        // Pane sizes 101 to 113 give each splitter a different value, so a mix-up between
        // splitters shows.
        for (int n = 1; n <= 13; ++n) window->splitter(n)->setPaneSize(100 + n);
        SchedulePage* schedule = window->schedulePage();
        schedule->weeklyButton()->setChecked(true);
        schedule->intervalMinutes()->setValue(90);
        schedule->dailyHour()->setValue(22);
        schedule->weeklyHour()->setValue(7);
        schedule->weekday()->setCurrentIndex(4);
        window->taskPage()->taskFilesTree()->setPath(folder);
        SettingsPage* mail = window->settingsPage();
        mail->notificationsBox()->setChecked(true);
        mail->authenticationBox()->setChecked(true);
        mail->addressEdit()->setText(QStringLiteral("a@example.org"));
        // A non-ASCII account with a character outside the basic plane checks the file's text
        // encoding both ways.
        mail->accountEdit()->setText(QStringLiteral("J\u00f6rg \U0001F600"));
        mail->serverEdit()->setText(QStringLiteral("smtp.example.org"));
        mail->portEdit()->setText(QStringLiteral("587"));
        // The password holds an equals sign, the file's key and value separator, so its stored
        // form must not break the line.
        mail->passwordEdit()->setText(QStringLiteral("s3cr=t"));
        // Maximised after the resize; the normal size kept underneath stays 700 by 500.
        window->setWindowState(Qt::WindowMaximized);
    }
    // The stored password is not readable as it stands.
    QVERIFY(!ReadBytes(home.settingsFile()).contains("s3cr=t"));
    auto window = StartMainWindow(dialogs);
    QVERIFY(dialogs.messages.empty());
    // The maximised state comes back, and leaving it shows the stored normal size.
    QVERIFY(window->isMaximized());
    window->setWindowState(Qt::WindowNoState);
    QCOMPARE(window->size(), QSize(700, 500));
    for (int n = 1; n <= 13; ++n) QCOMPARE(window->splitter(n)->paneSize(), 100 + n);
    SchedulePage* schedule = window->schedulePage();
    QVERIFY(schedule->weeklyButton()->isChecked());
    QCOMPARE(schedule->intervalMinutes()->value(), 90);
    QCOMPARE(schedule->dailyHour()->value(), 22);
    QCOMPARE(schedule->weeklyHour()->value(), 7);
    QCOMPARE(schedule->weekday()->currentIndex(), 4);
    QCOMPARE(window->taskPage()->taskFilesTree()->path(), folder);
    SettingsPage* mail = window->settingsPage();
    QVERIFY(mail->notificationsBox()->isChecked());
    QVERIFY(mail->authenticationBox()->isChecked());
    QCOMPARE(mail->addressEdit()->text(), QStringLiteral("a@example.org"));
    QCOMPARE(mail->accountEdit()->text(), QStringLiteral("J\u00f6rg \U0001F600"));
    QCOMPARE(mail->serverEdit()->text(), QStringLiteral("smtp.example.org"));
    QCOMPARE(mail->portEdit()->text(), QStringLiteral("587"));
    QCOMPARE(mail->passwordEdit()->text(), QStringLiteral("s3cr=t"));

    // A folder that is gone falls back to the program folder.
    window.reset();
    // Removing the folder between the two starts leaves the stored path pointing nowhere.
    QDir(folder).removeRecursively();
    window = StartMainWindow(dialogs);
    QCOMPARE(window->taskPage()->taskFilesTree()->path(), home.programFolder());
}

// TI1=abc cannot be read and gives the only error box; TI2=5 is read as the daily hour. TimerSet=7
// and Mail Notification=2 raise no box yet end as interval mode and notifications off.
void MainWindowTest::aMalformedSettingGivesOneErrorAndTheDefault() {
    TestHome home;
    WriteBytes(home.settingsFile(),
               "[Position]\r\nTI1=abc\r\nTI2=5\r\nTimerSet=7\r\n"
               "[Settings]\r\nMail Notification=2\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QCOMPARE(dialogs.messages.size(), size_t{1});
    const MessageRequest& box = dialogs.messages[0];
    QCOMPARE(box.title, QStringLiteral("Halvorix Corvane"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("\"TI1\"")), qPrintable(box.text));
    // The box names both the offending key and the file it came from.
    QVERIFY2(box.text.contains(home.settingsFile()), qPrintable(box.text));
    SchedulePage* schedule = window->schedulePage();
    QCOMPARE(schedule->intervalMinutes()->value(), 60);
    QCOMPARE(schedule->dailyHour()->value(), 5);
    QVERIFY(schedule->intervalButton()->isChecked());
    QVERIFY(!window->settingsPage()->notificationsBox()->isChecked());

    // The shutdown writes what the controls hold.
    window.reset();
    // Read back after shutdown: the defaults written in place of the bad values leave no errors.
    const settings::SettingsRead read =
        settings::ReadSettings(ToUtf8(home.settingsFile()), ToUtf8(home.programFolder()));
    QVERIFY(read.errors.empty());
    QCOMPARE(read.settings.intervalMinutes, 60);
    QCOMPARE(read.settings.timerMode, scheduler::TimerMode::Interval);
    QCOMPARE(read.settings.mailNotification, 0);
}

// A stored 0 for splitter 2 comes back as 200, while splitter 4 keeps its 0.
void MainWindowTest::aZeroWidthOfTaskFilesComesBackAs200() {
    TestHome home;
    WriteBytes(home.settingsFile(), "[Position]\r\nSplitter2=0\r\nSplitter4=0\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QCOMPARE(window->splitter(2)->paneSize(), 200);
    QCOMPARE(window->splitter(4)->paneSize(), 0);
}

void MainWindowTest::storedPaneSizesTakeEffectOnScreen() {
    TestHome home;
    WriteBytes(home.settingsFile(),
               "[Position]\r\nSplitter2=250\r\nSplitter5=350\r\nSplitter10=300\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // Shown and exposed, so the splitters hold real on-screen sizes, not just stored ones.
    window->showFirstTime();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // sizes().at(0) is the first pane's actual size on screen.
    QCOMPARE(window->splitter(2)->sizes().at(0), 250);
    // Pages laid out while hidden take their sizes when they are first shown.
    for (QWidget* page : {static_cast<QWidget*>(window->backupPage()),
                          static_cast<QWidget*>(window->schedulePage())}) {
        // A hidden page must be made visible and current before its splitters are laid out.
        window->setPageVisible(page, true);
        window->pageControl()->setCurrentWidget(page);
    }
    QCOMPARE(window->splitter(5)->sizes().at(0), 350);
    QCOMPARE(window->splitter(10)->sizes().at(0), 300);
    // What the user drags is what the shutdown keeps.
    window->splitter(10)->setSizes({280, 100});
    QCOMPARE(window->splitter(10)->paneSize(), 280);
    QCOMPARE(window->splitter(7)->paneSize(), 200);
    QCOMPARE(window->splitter(12)->paneSize(), 400);  // never shown: the stored size stands
}

// The answer to the close question decides: Cancel or a cancelled save keeps everything, Save with
// a file closes, Discard closes without a dialog.
void MainWindowTest::closingWithAModifiedTaskOffersSaveAs() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // One entry makes the task non-empty; SetModified then marks it changed.
    window->document().AddEntry({"/a", "/b", 0});
    window->ShowTaskList();
    window->document().SetModified(true);

    // Cancel, or a cancelled save dialog, keeps the window and the task.
    dialogs.messageAnswers = {QMessageBox::Cancel, QMessageBox::Save};
    QVERIFY(!window->close());
    QVERIFY(!window->close());
    // Two questions and a single save dialog so far.
    QCOMPARE(dialogs.messages.size(), size_t{2});
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    QCOMPARE(window->document().entries().size(), size_t{1});
    QVERIFY(window->document().modified());

    // Saved, the window closes.
    const QString file = home.file(QStringLiteral("kept.cvd"));
    dialogs.messageAnswers = {QMessageBox::Save};
    dialogs.saveAnswers = {file};
    // Save with a file name queued: the task is written and the window closes.
    QVERIFY(window->close());
    // The entry's two paths are written on CR LF lines.
    QVERIFY(ReadBytes(file).contains("/a\r\n/b\r\n"));
    // Closing the window clears its task.
    QVERIFY(window->document().entries().empty());

    // Discarded, it closes without a save dialog.
    auto discarded = StartMainWindow(dialogs);
    discarded->document().AddEntry({"/a", "/b", 0});
    discarded->document().SetModified(true);
    dialogs.messageAnswers = {QMessageBox::Discard};
    QVERIFY(discarded->close());
    // Discard opens no save dialog; the count stays at the two from the first window.
    QCOMPARE(dialogs.saveRequests.size(), size_t{2});

    // An empty or unmodified task is closed without a question.
    auto other = StartMainWindow(dialogs);
    QVERIFY(other->close());
    // Two questions, then one for Save and one for Discard, make four; the untouched window asks
    // none.
    QCOMPARE(dialogs.messages.size(), size_t{4});
    QCOMPARE(dialogs.saveRequests.size(), size_t{2});
}

// With the schedule started the close is refused before the changed task is offered for saving. No
// save dialog opens and the entry stays.
void MainWindowTest::closingIsRefusedWhileTheSchedulerRuns() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->show();
    window->document().AddEntry({"/a", "/b", 0});
    window->document().SetModified(true);
    window->schedulePage()->startButton()->click();
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QVERIFY(dialogs.saveRequests.empty());
    QCOMPARE(window->document().entries().size(), size_t{1});
}

// Exit offers the changed task for saving as closing does, but a running schedule does not stop
// it. The settings are written at the end.
void MainWindowTest::exitSkipsTheCloseHandlingButWritesTheSettings() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->document().AddEntry({"/a", "/b", 0});
    window->document().SetModified(true);
    window->schedulePage()->startButton()->click();
    // Changed after the schedule started, so the written file must show the new interval.
    window->schedulePage()->intervalMinutes()->setValue(15);

    // A changed task is offered for saving as closing does; Cancel keeps the program running.
    dialogs.messageAnswers = {QMessageBox::Cancel};
    window->settingsPage()->exitButton()->click();
    // Cancel keeps the program running and exitRequested stays false.
    QVERIFY(!window->exitRequested());
    QCOMPARE(dialogs.messages.size(), size_t{1});

    dialogs.messageAnswers = {QMessageBox::Discard};
    window->settingsPage()->exitButton()->click();
    QVERIFY(window->exitRequested());
    window.reset();
    QVERIFY(dialogs.saveRequests.empty());
    // The interval set above reached the file, though no save dialog was shown.
    QVERIFY(ReadBytes(home.settingsFile()).contains("TI1=15\r\n"));
}

// A SIGTERM must end the window the way Exit does, settings included.
void MainWindowTest::aTerminationRequestEndsLikeExit() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // Set up before the signal is raised, so the request has a handler.
    EndOnTerminationRequest(*window);
    window->schedulePage()->dailyHour()->setValue(9);
    std::raise(SIGTERM);
    // The request is acted on through the event loop, so the check retries for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(window->exitRequested(), 20000);
    window.reset();
    // The daily hour set above was written at the end.
    QVERIFY(ReadBytes(home.settingsFile()).contains("TI2=9\r\n"));
}

namespace {

// Message boxes as the real ones behave: each runs an event loop of its own until it is
// answered or the program ends. The first one asks the program to end, as a logout does.
class EndingDialogs : public ScriptedDialogs {
public:
    QMessageBox::StandardButton message(QWidget* parent,
                                        const gui::MessageRequest& request) override {
        // The base class records the request, so messages.size() counts the boxes shown.
        ScriptedDialogs::message(parent, request);
        // Only the first box raises SIGTERM; the checks then show no second box followed.
        if (messages.size() == 1) std::raise(SIGTERM);
        // A local loop standing in for a modal box's; the termination request is expected to exit
        // it.
        QEventLoop loop;
        // Only a guard against a hang of a broken build; the box is ended by the request.
        QTimer::singleShot(60000, &loop, [&loop] { loop.exit(); });
        loop.exec();
        // Had the program gone on to its main loop, this ends it with a status that tells.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
        // The answer only matters if the program carries on, which the test checks it does not.
        return QMessageBox::Ok;
    }
};

// An end request with no event loop running (as "Exit" in a test) leaves Qt's "quit now" mark
// set, which ends every later event loop at once; a round of the application's loop clears it.
void ClearQuitMark() {
    // exit(0) is queued and runs once exec starts, so the loop does one round and returns.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

}  // namespace

void MainWindowTest::aTerminationRequestDuringAStartUpBoxEndsTheProgram() {
    // An earlier test may have left the quit mark set; cleared first so the window's loops run.
    ClearQuitMark();
    TestHome home;
    // Two values that cannot be read: each would get an error box at the start.
    WriteBytes(home.settingsFile(), "[Position]\r\nTI1=abc\r\nTI2=x\r\n");
    EndingDialogs dialogs;
    bool shown = false;
    // The callback runs when the window is shown, so shown stays false if the program ends during
    // the start-up box.
    const int status = RunMainWindow(dialogs, {}, [&shown] { shown = true; });
    QCoreApplication::processEvents();  // the guard's call, if it was posted
    // Status 0 means the program ended through the termination request, not through the guard's
    // exit(7).
    QCOMPARE(status, 0);
    QVERIFY(!shown);
    // Only the TI1 box appeared; the bad TI2 value never got its own box.
    QCOMPARE(dialogs.messages.size(), size_t{1});
    // It ended as "Exit" does: the settings were written.
    QVERIFY(ReadBytes(home.settingsFile()).contains("TI1=60\r\n"));
    // The ending leaves the quit mark set again; cleared for the tests that follow.
    ClearQuitMark();
}

// Extreme int values for position and size must leave a window inside the available screen area,
// and that size must be what is written.
void MainWindowTest::aWindowSizeBeyondTheScreenIsFittedToIt() {
    TestHome home;
    WriteBytes(home.settingsFile(),
               "[Position]\r\nTop=2147483647\r\nLeft=-2147483648\r\nHeight=2147483647\r\n"
               "Width=2147483647\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    const QRect screen = window->screen()->availableGeometry();
    QVERIFY(window->width() <= screen.width());
    QVERIFY(window->height() <= screen.height());
    window->showFirstTime();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->grab().isNull());  // painting every page's groups at that size
    // The top-left corner lies on the screen despite the extreme stored position.
    QVERIFY(screen.contains(window->geometry().topLeft()));
    window.reset();
    const settings::SettingsRead read =
        settings::ReadSettings(ToUtf8(home.settingsFile()), ToUtf8(home.programFolder()));
    // The written size is the fitted one, not the stored extremes.
    QVERIFY(read.settings.width <= screen.width());
    QVERIFY(read.settings.height <= screen.height());
}

void MainWindowTest::aStatusTextTooWideIsCutInTheMiddle() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // 800 pixels wide is not enough for either long text in its panel.
    window->resize(800, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    StatusBar* bar = window->statusBar1();
    const QString path = QStringLiteral(
        "/home/someone/Documents/Corvane/a rather deep folder/with more folders/below "
        "it/and even more of them/photos-of-the-year.cvd");
    const QString figure = QStringLiteral("123456 source files (98765 MB) to be copied now");
    for (const auto& [panel, text] :
         {std::pair{StatusField::TaskFile, path}, std::pair{StatusField::FilesToCopy, figure}}) {
        bar->setPanelText(panel, text);
        const QLabel* label = bar->panel(panel);
        QCOMPARE(bar->panelText(panel), text);  // the whole text stays the panel's text
        // Eliding follows the layout, so the check retries. U+2026 is the ellipsis that marks the
        // cut.
        QTRY_VERIFY2(label->text() != text && label->text().contains(QChar(0x2026)),
                     qPrintable(label->text()));
        // The start and the end (the file name) stay readable.
        QCOMPARE(label->text().front(), text.front());
        QCOMPARE(label->text().back(), text.back());
        // The shortened text fits inside the label's contents.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
        // The tooltip carries the full text while it is cut.
        QCOMPARE(label->toolTip(), text);
    }
    // A text that fits is shown whole, without a tooltip; so is one that fits after a widening.
    bar->setPanelText(StatusField::FilesToCopy, QStringLiteral("9 MB"));
    QCOMPARE(bar->panel(StatusField::FilesToCopy)->text(), QStringLiteral("9 MB"));
    QVERIFY(bar->panel(StatusField::FilesToCopy)->toolTip().isEmpty());
    const QString medium = QStringLiteral("/home/someone/Documents/Corvane/photos-2026.cvd");
    bar->setPanelText(StatusField::TaskFile, medium);
    // The medium path is clearly narrower than the panel's maximum width, so it can be shown whole
    // once the panel has room.
    QVERIFY(bar->panel(StatusField::TaskFile)->fontMetrics().horizontalAdvance(medium) <
            bar->panel(StatusField::TaskFile)->maximumWidth() - 10);
    // If the window's current width still cuts it, widen the window. The panel must then show it
    // whole and drop the tooltip.
    if (bar->panel(StatusField::TaskFile)->text() != medium) {
        window->resize(3000, 600);
        QTRY_COMPARE(bar->panel(StatusField::TaskFile)->text(), medium);
        QVERIFY(bar->panel(StatusField::TaskFile)->toolTip().isEmpty());
    }
}

// The Start Backup button is shown by hand; switching to another page must hide it again.
void MainWindowTest::leavingDataBackupHidesStartBackup() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->setPageVisible(window->backupPage(), true);
    window->pageControl()->setCurrentWidget(window->backupPage());
    window->backupPage()->startButton()->show();
    window->pageControl()->setCurrentWidget(window->settingsPage());
    QVERIFY(window->backupPage()->startButton()->isHidden());
}

// Minimising with the scheduler off keeps the window visible and shows no tray icon. With the
// scheduler on, it is hidden only where a notification area exists.
void MainWindowTest::minimizingAndTheNotificationArea() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->showFirstTime();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->scheduleTimer()->isActive());
    QVERIFY(!window->trayIcon()->isVisible());
    window->setWindowState(Qt::WindowMinimized);
    QVERIFY(window->isMinimized());
    QVERIFY(window->isVisible());
    QVERIFY(!window->trayIcon()->isVisible());

    // With the scheduler running, and no notification area (as here), the window must stay
    // reachable: it is not hidden.
    window->setWindowState(Qt::WindowNoState);
    // An hour's interval, so the timer cannot fire during the test; an active timer stands for the
    // scheduler running.
    window->scheduleTimer()->start(3600 * 1000);
    window->setWindowState(Qt::WindowMinimized);
    // Hidden only where a notification area exists; without one the window stays visible so it can
    // be reached.
    QCOMPARE(window->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
    // Stopped before the tray click below, so that check runs with no active timer.
    window->scheduleTimer()->stop();

    // A tray click brings the window back maximised and hides the icon.
    window->onTrayIconClicked();
    QVERIFY(window->isVisible());
    QVERIFY(window->isMaximized());
    QVERIFY(!window->trayIcon()->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
