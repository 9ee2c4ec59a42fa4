// Scheduled passes in the window: the tick and its timing rule, the pass over the listed task
// files on the job pages' worker with its lines in the Schedule page's protocol, stops, the
// deletion guard, and the notification area while the scheduler runs.

#include "gui/scheduledrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/jobcontroller.h"
#include "gui/listbox.h"
#include "gui/protocoledit.h"
#include "gui/protocolpane.h"
#include "gui/schedulecontroller.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"
#include "support/jobtest.h"
#include "tasks/definitionfile.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

using State = ScheduleController::State;

namespace {

// Upper bound in milliseconds for every QTRY wait here. Passes and jobs run on the job pages'
// worker, so results reach the window only later, through its event loop; 30 seconds leaves room
// for a slow machine.
constexpr int kWaitMs = 30000;

// A Monday, 10:17.
platform::LocalDateTime Moment(int isoWeekday = 1, int hour = 10, int minute = 17) {
    // The day equals the weekday because 1 January 2024 was a Monday, so days 1 to 7 of that month
    // are ISO weekdays 1 to 7. A Sunday (7) is therefore 7 January. The default arguments give
    // Monday 10:17, which is not minute 0 of any hour.
    platform::LocalDateTime moment;
    moment.year = 2024;
    moment.month = 1;
    moment.day = isoWeekday;  // 1 January 2024 was a Monday
    moment.isoWeekday = isoWeekday;
    moment.hour = hour;
    moment.minute = minute;
    return moment;
}

// Writes a definition file and puts it on the schedule, as "Schedule" does after a save.
QString ScheduleTask(MainWindow& w, const TempDir& dir, const char* name, int kind,
                     const tasks::Entries& entries) {
    // The file is written first, and the document path set next, because onScheduleOpenTask takes
    // the path from the document. The returned path is the text the protocol's "Execute " lines
    // carry.
    const std::string file = dir / name;
    tasks::WriteDefinitionFile(file, {name, kind, entries});
    const QString path = QString::fromStdString(file);
    w.document().SetPath(path.toStdString());
    w.scheduleController()->onScheduleOpenTask();
    return path;
}

// Lists a path without writing anything. The path can be one that does not exist, or a file the
// test wrote itself with Put, such as a broken definition.
void ScheduleMissing(MainWindow& w, const QString& path) {
    w.document().SetPath(path.toStdString());
    w.scheduleController()->onScheduleOpenTask();
}

// Lines of the Schedule page's protocol with the newest first, as every expected list below is
// ordered.
QStringList ScheduleMessages(const MainWindow& w) {
    QStringList lines;
    for (const auto& line : PaneLines(w.schedulePage()->protocol()))
        lines << QString::fromStdString(line);
    return Messages(lines);
}

// One tick at the window's clock; when it starts a pass, waits until the pass has ended and
// the window has applied everything it reported.
void Tick(MainWindow& w) {
    // Calls the slot directly instead of waiting a minute for the timer. When the tick starts no
    // pass, the wait condition already holds, so Tick also serves for ticks that do nothing.
    w.scheduleController()->onScheduleTimer();
    QTRY_VERIFY_WITH_TIMEOUT(w.scheduleController()->state() != State::InPass && !w.jobRunning(),
                             kWaitMs);
}

// The fixed clock and interval mode make every tick a pass. The 1-minute period is read at Start,
// which gives the 60000 ms timer interval that ArmedAsAfterStart checks.
void Start(MainWindow& w) {
    w.scheduleController()->setClock([] { return Moment(); });
    w.schedulePage()->intervalButton()->setChecked(true);
    w.schedulePage()->intervalMinutes()->setValue(1);
    w.schedulePage()->startButton()->click();
}

// The state after Start, and after each pass that leaves tasks listed: armed, timer running at the
// period set by Start, close refused, Start disabled and Stop enabled.
bool ArmedAsAfterStart(const MainWindow& w) {
    return w.scheduleController()->state() == State::Armed && w.scheduleTimer()->isActive() &&
           w.scheduleTimer()->interval() == 60000 && !w.scheduleController()->closeAllowed() &&
           !w.schedulePage()->startButton()->isEnabled() &&
           w.schedulePage()->stopButton()->isEnabled();
}

// A backup source with `count` files and an empty target.
void Fill(const TempDir& dir, int count, const QByteArray& text = "data") {
    // Names are zero-padded to three digits, so a count of 20 gives f000.txt to f019.txt.
    // theDeletionGuard rebuilds the same names when it removes them.
    for (int i = 0; i < count; ++i)
        Put(dir, QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(),
            text);
}

// Counts only plain files at the top level of the directory; subfolders and the dot entries are
// left out.
int FileCount(const TempDir& dir) {
    return static_cast<int>(QDir(QString::fromStdString(dir.path()))
                                .entryList(QDir::Files | QDir::NoDotAndDotDot)
                                .size());
}

}  // namespace

class ScheduledRunTest : public QObject {
    Q_OBJECT

private slots:
    // Keeps the application running when a test's window is hidden in the notification area or
    // destroyed, so later tests still have an event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void aPassOverTheListedFiles();
    void anUnloadableFileWritesALineAndThePassGoesOn();
    void aLastTaskWithNothingToDoKeepsTheSchedulerArmed();
    void anEmptyListEndsTheSchedulerUntilStop();
    void theTickFollowsTheTimingSettings_data();
    void theTickFollowsTheTimingSettings();
    void stopDuringAPassEndsItWithoutRearming();
    void aJobPageStopEndsOnlyTheJobInHand();
    void aPassWaitsForAJobStartedByHandAndWorksOnACopyOfTheList();
    void exitDuringAPassStopsItAndWritesTheFiles();
    void theDeletionGuard_data();
    void theDeletionGuard();
    void minimizingWhileTheSchedulerRuns();
    void aPassReachesTheWindowOnItsThreadOnly();
};

void ScheduledRunTest::aPassOverTheListedFiles() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source1, target1, source2, target2;
    Put(source1, "a.txt", "alpha");
    Put(target1, "gone.txt", "to be deleted");
    Put(source2, "new.txt", "carried");
    const QString backup = ScheduleTask(w, files, "1-backup.cvd", tasks::kDataBackup,
                                        {{source1.path(), target1.path(), 0}});
    // The missing file sits between the two tasks, which checks that the pass goes on past it.
    ScheduleMissing(w, QString::fromStdString(files / "2-missing.cvd"));
    const QString transfer = ScheduleTask(w, files, "3-transfer.cvd", tasks::kDataTransfer,
                                          {{source2.path(), target2.path(), 0}});
    // Marked modified so the later checks show that the tasks the pass opened leave the document
    // unmodified, with no dialog asking about the change.
    w.document().SetModified(true);

    Start(w);
    QVERIFY(ArmedAsAfterStart(w));
    Tick(w);

    // Newest on top; the missing file leaves no line.
    QCOMPARE(ScheduleMessages(w), (QStringList{"", "Task completed", "Execute " + transfer,
                                               "Task completed",
                                               "Newer files might be overwritten or deleted!",
                                               "Execute " + backup, "Scheduled tasks "}));
    QCOMPARE(Content(target1, "a.txt"), QByteArray("alpha"));
    QVERIFY(!Exists(target1, "gone.txt"));
    QCOMPARE(Content(target2, "new.txt"), QByteArray("carried"));
    QVERIFY(dialogs.messages.empty());

    // The scheduler is armed again, and the window at rest with the last task open.
    QVERIFY(ArmedAsAfterStart(w));
    QCOMPARE(w.statusBar1()->panelText(StatusField::TaskFile), transfer);
    QCOMPARE(w.TaskKind(), tasks::kDataTransfer);
    QVERIFY(!w.document().modified());
    for (QWidget* page : {static_cast<QWidget*>(w.taskPage()), static_cast<QWidget*>(w.settingsPage()),
                          static_cast<QWidget*>(w.transferPage()),
                          static_cast<QWidget*>(w.schedulePage())})
        QVERIFY(TabShown(w, page));
    QVERIFY(!TabShown(w, w.backupPage()));
    QVERIFY(w.backupPage()->protocol()->lines().isEmpty());
    QVERIFY(w.transferPage()->protocol()->lines().isEmpty());
    QVERIFY(w.transferPage()->copyList()->items().isEmpty());
    for (StatusField panel : kJobStatusFields) QVERIFY(w.statusBar1()->panelText(panel).isEmpty());
    QVERIFY(w.transferPage()->startButton()->isHidden());
    QVERIFY(!w.transferPage()->collectButton()->isHidden());
    // The armed scheduler refuses the close.
    QVERIFY(!w.close());

    // Without notifications the next pass's lines go on top of these.
    Tick(w);
    // Seven lines from the first pass plus six from the second. The first pass's header stays
    // last, so the second pass cleared nothing.
    QCOMPARE(ScheduleMessages(w).size(), 13);
    QCOMPARE(ScheduleMessages(w).last(), QStringLiteral("Scheduled tasks "));
}

void ScheduledRunTest::anUnloadableFileWritesALineAndThePassGoesOn() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    Put(source, "a.txt", "alpha");
    Put(files, "1-broken.cvd", "Broken\r\nnot a kind\r\n");
    const QString broken = Path(files, "1-broken.cvd");
    ScheduleMissing(w, broken);
    const QString good = ScheduleTask(w, files, "2-good.cvd", tasks::kDataBackup,
                                      {{source.path(), target.path(), 0}});
    Start(w);
    Tick(w);
    const QStringList messages = ScheduleMessages(w);
    QCOMPARE(messages.mid(0, 3), (QStringList{"", "Task completed", "Execute " + good}));
    // Three lines for the good task, one load error, and the header. The bad file gets no
    // "Execute" line.
    QCOMPARE(messages.size(), 5);
    // Only the start is fixed here; the rest of the error text is left open.
    QVERIFY(messages[3].startsWith("Task not loaded: " + broken + ": line 2"));
    QCOMPARE(messages[4], QStringLiteral("Scheduled tasks "));
    QCOMPARE(Content(target, "a.txt"), QByteArray("alpha"));
    QVERIFY(dialogs.messages.empty());
    QVERIFY(ArmedAsAfterStart(w));
}

void ScheduledRunTest::aLastTaskWithNothingToDoKeepsTheSchedulerArmed() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    Put(source, "a.txt", "alpha");
    const QString task = ScheduleTask(w, files, "task.cvd", tasks::kDataBackup,
                                      {{source.path(), target.path(), 0}});
    Start(w);
    Tick(w);  // copies a.txt
    QVERIFY(ArmedAsAfterStart(w));
    // Cleared so that only the second pass's lines are compared.
    w.schedulePage()->protocol()->clear();
    Tick(w);  // nothing left to do: the collection ends as a stop does
    // The second pass has no "Newer files" warning line. With nothing to copy, the task still ends
    // with "Task completed".
    QCOMPARE(ScheduleMessages(w),
             (QStringList{"", "Task completed", "Execute " + task, "Scheduled tasks "}));
    QVERIFY(ArmedAsAfterStart(w));
    QVERIFY(!w.close());
}

void ScheduledRunTest::anEmptyListEndsTheSchedulerUntilStop() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    Start(w);
    Tick(w);
    // An empty list gives only the header and the blank line.
    QCOMPARE(ScheduleMessages(w), (QStringList{"", "Scheduled tasks "}));
    // Ended differs from Armed: the timer stops and close is allowed, but Start stays disabled
    // while Stop stays enabled.
    QCOMPARE(w.scheduleController()->state(), State::Ended);
    QVERIFY(!w.scheduleTimer()->isActive());
    QVERIFY(w.scheduleController()->closeAllowed());
    QVERIFY(!w.schedulePage()->startButton()->isEnabled());
    QVERIFY(w.schedulePage()->stopButton()->isEnabled());
    // No pass until Stop and Start.
    w.scheduleController()->onScheduleTimer();
    QCOMPARE(ScheduleMessages(w).size(), 2);
    w.schedulePage()->stopButton()->click();
    QCOMPARE(w.scheduleController()->state(), State::Stopped);
    QVERIFY(w.schedulePage()->startButton()->isEnabled());
}

void ScheduledRunTest::theTickFollowsTheTimingSettings_data() {
    // The mode is an index into the modes array built in the test function.
    QTest::addColumn<int>("mode");  // 0 interval, 1 daily, 2 weekly
    QTest::addColumn<int>("hour");
    // The day is entered as edit text, so a name that is no item of the box can be tried.
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("nowWeekday");
    QTest::addColumn<int>("nowHour");
    QTest::addColumn<int>("nowMinute");
    QTest::addColumn<bool>("pass");
    // Interval mode passes at any time. Daily and weekly modes pass only at minute 0 of the set
    // hour, and weekly mode also needs the ISO weekday of the named day.
    QTest::newRow("interval: every tick") << 0 << 0 << "Monday" << 3 << 13 << 41 << true;
    QTest::newRow("daily: minute 0 of the hour") << 1 << 5 << "Monday" << 3 << 5 << 0 << true;
    QTest::newRow("daily: minute 1") << 1 << 5 << "Monday" << 3 << 5 << 1 << false;
    QTest::newRow("daily: another hour") << 1 << 5 << "Monday" << 3 << 6 << 0 << false;
    QTest::newRow("daily at midnight") << 1 << 0 << "Monday" << 3 << 0 << 0 << true;
    QTest::newRow("weekly: Sunday is day 7") << 2 << 9 << "Sunday" << 7 << 9 << 0 << true;
    QTest::newRow("weekly: another day") << 2 << 9 << "Sunday" << 6 << 9 << 0 << false;
    QTest::newRow("weekly: another hour") << 2 << 9 << "Sunday" << 7 << 8 << 0 << false;
    // "Someday" matches no weekday, so even Sunday 9:00 gives no pass.
    QTest::newRow("weekly: a day that is no item") << 2 << 9 << "Someday" << 7 << 9 << 0 << false;
}

void ScheduledRunTest::theTickFollowsTheTimingSettings() {
    QFETCH(int, mode);
    QFETCH(int, hour);
    QFETCH(QString, day);
    QFETCH(int, nowWeekday);
    QFETCH(int, nowHour);
    QFETCH(int, nowMinute);
    QFETCH(bool, pass);
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    SchedulePage* page = w.schedulePage();
    page->intervalButton()->setChecked(true);
    page->startButton()->click();
    // The mode, the hours and the day are read at every tick, the period only at Start.
    QRadioButton* modes[] = {page->intervalButton(), page->dailyButton(), page->weeklyButton()};
    modes[mode]->setChecked(true);
    page->dailyHour()->setValue(hour);
    page->weeklyHour()->setValue(hour);
    // Index 0 is chosen first, then the edit text replaces what the box shows. This way the text
    // the tick reads is exactly the row's day.
    page->weekday()->setCurrentIndex(0);
    page->weekday()->setEditText(day);
    // The clock is read at each tick, so setting it after Start still decides this tick.
    w.scheduleController()->setClock([=] { return Moment(nowWeekday, nowHour, nowMinute); });
    Tick(w);
    // The list is empty, so a pass ends the scheduler; a tick without a pass changes nothing.
    QCOMPARE(w.scheduleController()->state(), pass ? State::Ended : State::Armed);
    QCOMPARE(w.scheduleTimer()->isActive(), !pass);
    // 60 * 60000 ms: changing the mode after Start does not change the period.
    QCOMPARE(w.scheduleTimer()->interval(), 60 * 60000);
    QCOMPARE(ScheduleMessages(w).size(), pass ? 2 : 0);
}

void ScheduledRunTest::stopDuringAPassEndsItWithoutRearming() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source1, target1, source2, target2;
    Fill(source1, 20);
    Fill(source2, 3);
    const QString first = ScheduleTask(w, files, "1.cvd", tasks::kDataBackup,
                                       {{source1.path(), target1.path(), 0}});
    ScheduleTask(w, files, "2.cvd", tasks::kDataBackup, {{source2.path(), target2.path(), 0}});
    Gate gate(engine::WorkKind::Copy, 5);
    w.jobController()->setTap(&gate);
    Start(w);
    // Called directly rather than through Tick, so the test can act while the pass is still
    // InPass.
    w.scheduleController()->onScheduleTimer();
    QCOMPARE(w.scheduleController()->state(), State::InPass);
    // The timer is stopped for the length of a pass, so no tick can start a second pass on top of
    // it.
    QVERIFY(!w.scheduleTimer()->isActive());
    QVERIFY(!w.close());
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), kWaitMs);

    // Stop acts at once: the state is Stopped and close is allowed, even though the worker is
    // still held.
    w.schedulePage()->stopButton()->click();
    QCOMPARE(w.scheduleController()->state(), State::Stopped);
    QVERIFY(w.schedulePage()->startButton()->isEnabled());
    QVERIFY(w.scheduleController()->closeAllowed());
    gate.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!w.jobRunning(), kWaitMs);

    // The file in hand was finished and the copy stopped; the second task never ran.
    QVERIFY(FileCount(target1) >= 5 && FileCount(target1) < 20);
    QCOMPARE(FileCount(target2), 0);
    // The stopped task still reports "Task completed", and the second task gets no "Execute" line.
    QCOMPARE(ScheduleMessages(w),
             (QStringList{"", "Task completed", "Execute " + first, "Scheduled tasks "}));
    QCOMPARE(w.scheduleController()->state(), State::Stopped);
    QVERIFY(!w.scheduleTimer()->isActive());
    QVERIFY(w.scheduleController()->closeAllowed());
    QVERIFY(TabShown(w, w.taskPage()) && TabShown(w, w.settingsPage()));
    QVERIFY(w.backupPage()->copyList()->items().isEmpty());
    QVERIFY(w.backupPage()->startButton()->isHidden());
    QVERIFY(w.backupPage()->stopButton()->isHidden());
    // The controller keeps only a pointer to the local gate, so the tap is cleared before the gate
    // goes out of scope.
    w.jobController()->setTap(nullptr);
}

void ScheduledRunTest::aJobPageStopEndsOnlyTheJobInHand() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source1, target1, source2, target2;
    Fill(source1, 20);
    Fill(source2, 3);
    ScheduleTask(w, files, "1.cvd", tasks::kDataBackup, {{source1.path(), target1.path(), 0}});
    ScheduleTask(w, files, "2.cvd", tasks::kDataBackup, {{source2.path(), target2.path(), 0}});
    Gate gate(engine::WorkKind::Copy, 5);
    w.jobController()->setTap(&gate);
    Start(w);
    w.scheduleController()->onScheduleTimer();
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.backupPage()->stopButton()->isHidden(), kWaitMs);
    // This is the job page's own Stop, not the scheduler's.
    w.backupPage()->stopButton()->click();
    // The scheduler is still started: the window can still not be closed.
    QVERIFY(!w.scheduleController()->closeAllowed());
    gate.Release();
    Tick(w);

    QVERIFY(FileCount(target1) < 20);
    QCOMPARE(FileCount(target2), 3);
    QVERIFY(ArmedAsAfterStart(w));
    QVERIFY(!w.close());
    w.jobController()->setTap(nullptr);
}

void ScheduledRunTest::aPassWaitsForAJobStartedByHandAndWorksOnACopyOfTheList() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target, handSource, handTarget;
    Put(source, "a.txt", "alpha");
    Put(source, "b.txt", "beta");
    Fill(handSource, 10);
    const QString first = ScheduleTask(w, files, "1.cvd", tasks::kDataBackup,
                                       {{source.path(), target.path(), 0}});
    const QString second = ScheduleTask(w, files, "2.cvd", tasks::kDataBackup,
                                        {{source.path(), target.path(), 1}});
    OpenTask(w, files, tasks::kDataBackup, {{handSource.path(), handTarget.path(), 0}});
    Start(w);

    // A backup by hand is in the middle of its copy when the tick comes.
    w.backupPage()->collectButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.jobRunning(), kWaitMs);
    // Holds the hand's backup after its second copy, so the tick below comes mid-job.
    Gate hand(engine::WorkKind::Copy, 2);
    w.jobController()->setTap(&hand);
    w.backupPage()->startButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(hand.held(), kWaitMs);
    w.scheduleController()->onScheduleTimer();
    QCOMPARE(w.scheduleController()->state(), State::InPass);
    QVERIFY(!w.scheduleTimer()->isActive());
    // The pass waits for the hand's job, so it has written no line yet.
    QVERIFY(ScheduleMessages(w).isEmpty());
    // The next gate holds the pass after its first copy: 8 more files of the hand's backup,
    // then a.txt of the first listed task. (The worker sees the new tap once it is released.)
    Gate pass(engine::WorkKind::Copy, 9);
    w.jobController()->setTap(&pass);
    hand.Release();
    QTRY_VERIFY_WITH_TIMEOUT(pass.held(), kWaitMs);
    // All ten of the hand's files are there before the pass copies anything, so the pass ran only
    // after the job ended.
    QCOMPARE(FileCount(handTarget), 10);
    QTRY_VERIFY_WITH_TIMEOUT(ScheduleMessages(w).contains("Execute " + first), kWaitMs);

    // "Remove" while the pass runs changes the next pass, not this one.
    QListWidget* list = w.schedulePage()->scheduleList();
    // Row 1 is the second listed file; removing it leaves one entry.
    list->setCurrentRow(1);
    w.schedulePage()->removeButton()->click();
    QCOMPARE(list->count(), 1);
    pass.Release();
    QTRY_VERIFY_WITH_TIMEOUT(w.scheduleController()->state() != State::InPass && !w.jobRunning(),
                             kWaitMs);
    // The running pass still executes the removed file, because it works on the list as it was at
    // the tick.
    QVERIFY(ScheduleMessages(w).contains("Execute " + second));
    QVERIFY(ArmedAsAfterStart(w));
    w.schedulePage()->protocol()->clear();
    Tick(w);
    // The next pass sees the list after the removal.
    QVERIFY(ScheduleMessages(w).contains("Execute " + first));
    QVERIFY(!ScheduleMessages(w).contains("Execute " + second));
    w.jobController()->setTap(nullptr);
}

void ScheduledRunTest::exitDuringAPassStopsItAndWritesTheFiles() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    Fill(source, 20);
    const QString task = ScheduleTask(w, files, "1.cvd", tasks::kDataBackup,
                                      {{source.path(), target.path(), 0}});
    Gate gate(engine::WorkKind::Copy, 3);
    w.jobController()->setTap(&gate);
    Start(w);
    w.schedulePage()->intervalMinutes()->setValue(7);
    w.scheduleController()->onScheduleTimer();
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), kWaitMs);
    // "Exit" stops the pass at once; the shutdown waits for the worker, which stops at its
    // next check.
    w.settingsPage()->exitButton()->click();
    // Exit only records the request and stops the pass; the window still exists until the reset
    // below.
    QVERIFY(w.exitRequested());
    gate.Release();
    // Destroying the window is the shutdown. It waits for the released worker, which stops before
    // copying all 20 files.
    window.reset();
    QVERIFY(FileCount(target) < 20);
    // The schedule list is written on exit, one path per line ending in CRLF.
    QCOMPARE(ReadBytes(home.programFolder() + "/schedule.txt"), (task + "\r\n").toUtf8());
    QVERIFY(ReadBytes(home.settingsFile()).contains("TI1=7\r\n"));
}

void ScheduledRunTest::theDeletionGuard_data() {
    QTest::addColumn<bool>("guard");
    QTest::newRow("on: the backup stays") << true;
    QTest::newRow("off: the backup follows its source") << false;
}

void ScheduledRunTest::theDeletionGuard() {
    QFETCH(bool, guard);
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    // Twelve f-files plus changed.txt make the 13 files of the first backup.
    Fill(source, 12);
    Put(source, "changed.txt", "new");
    const QString task = ScheduleTask(w, files, "1.cvd", tasks::kDataBackup,
                                      {{source.path(), target.path(), 0}});
    QVERIFY(w.settingsPage()->deletionGuardBox()->isChecked());  // on by default
    w.settingsPage()->deletionGuardBox()->setChecked(guard);
    Start(w);
    Tick(w);
    // The first pass copies all 13 files; nothing is deleted yet.
    QCOMPARE(FileCount(target), 13);

    // The source is emptied (a disk that failed, a wrong mount) but for one changed file.
    for (int i = 0; i < 12; ++i)
        QVERIFY(QFile::remove(Path(source, QStringLiteral("f%1.txt")
                                               .arg(i, 3, 10, QLatin1Char('0'))
                                               .toUtf8()
                                               .constData())));
    // The one remaining source file changes, so a copy is due whichever way the guard is set.
    Put(source, "changed.txt", "newer");
    w.schedulePage()->protocol()->clear();
    Tick(w);
    QCOMPARE(Content(target, "changed.txt"), QByteArray("newer"));
    const QStringList messages = ScheduleMessages(w);
    // The counts are the 12 removed source files out of the 13 in the backup.
    const QString skipped =
        QStringLiteral("Deletions skipped: 12 files would have been deleted from a backup of 13 files");
    if (guard) {
        QCOMPARE(FileCount(target), 13);
        // With the guard on, the task still copies changed.txt, skips every deletion, and
        // completes.
        QCOMPARE(messages, (QStringList{"", "Task completed", skipped,
                                        "Newer files might be overwritten or deleted!",
                                        "Execute " + task, "Scheduled tasks "}));
    } else {
        // With the guard off, only changed.txt remains in the target.
        QCOMPARE(FileCount(target), 1);
        QVERIFY(!messages.contains(skipped));
    }
    QVERIFY(ArmedAsAfterStart(w));
}

void ScheduledRunTest::minimizingWhileTheSchedulerRuns() {
    // Offscreen there is no notification area: the window then minimizes as usual, so that it
    // stays reachable. Under a desktop with one (checked under Xvfb with a tray) it leaves the
    // screen for the icon.
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    // Shown and exposed first; minimizing acts only on a window that is on the screen.
    w.showFirstTime();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Chooses which branch of the expectations below applies.
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    Start(w);
    w.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(w.isVisible(), !tray, kWaitMs);
    QCOMPARE(w.trayIcon()->isVisible(), tray);
    if (tray) {
        // Emitting the signal stands in for a click on the icon. The window comes back maximized,
        // and the icon hides.
        emit w.trayIcon()->activated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY_WITH_TIMEOUT(w.isVisible() && w.isMaximized(), kWaitMs);
        QVERIFY(!w.trayIcon()->isVisible());
    }
    // Stopped, the scheduler leaves the window on the screen.
    w.schedulePage()->stopButton()->click();
    // Restored first so that the second showMinimized is a real change of state.
    w.showNormal();
    w.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), kWaitMs);
    QVERIFY(w.isVisible());
    QVERIFY(!w.trayIcon()->isVisible());
}

// The pass runs on the worker; what it asks of the window (its protocol lines, the task it
// loaded, the end of its files) is done on the window's thread, in the order it was reported.
void ScheduledRunTest::aPassReachesTheWindowOnItsThreadOnly() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    TempDir files, source, target;
    Put(source, "a.txt", "alpha");
    const std::string file = files / "task.cvd";
    tasks::WriteDefinitionFile(file,
                               {"t", tasks::kDataBackup, {{source.path(), target.path(), 0}}});

    // A standalone pane created on the test's thread. Its thread is the one each callback must run
    // on.
    QTextEdit pane;
    const auto paneMessages = [&pane] {
        QStringList all;
        for (const auto& line : PaneLines(&pane)) all << QString::fromStdString(line);
        return Messages(all);
    };
    const QString execute = "Execute " + QString::fromStdString(file);
    QStringList calls;
    // Set if any callback ran on a thread other than the pane's.
    bool offThread = false;
    ScheduledRun::WindowCalls windowCalls;
    windowCalls.taskLoaded = [&](const QString& path, const tasks::Task& task) {
        offThread |= QThread::currentThread() != pane.thread();
        calls << QStringLiteral("loaded %1 with %2 entries").arg(path).arg(task.entries.size());
    };
    windowCalls.filesDone = [&] {
        offThread |= QThread::currentThread() != pane.thread();
        // Every line the pass wrote before its end is in the pane already.
        calls << QStringLiteral("done, executed: %1").arg(paneMessages().contains(execute));
    };
    // The run uses the window's job controller, and so the same worker as the job pages, but
    // reports to this pane and these callbacks.
    ScheduledRun run(*window->jobController(), &pane, std::move(windowCalls));
    QVERIFY(run.Start({file}, {}));
    // The pass ends when the controller's job has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!window->jobRunning(), kWaitMs);

    QVERIFY(!offThread);
    QCOMPARE(run.end(), scheduler::PassEnd::Completed);
    // The task load is reported before the end of the files, each exactly once.
    QCOMPARE(calls, (QStringList{"loaded " + QString::fromStdString(file) + " with 1 entries",
                                 QStringLiteral("done, executed: 1")}));
    QCOMPARE(Content(target, "a.txt"), QByteArray("alpha"));
}

QTEST_MAIN(ScheduledRunTest)
#include "scheduledrun_test.moc"
