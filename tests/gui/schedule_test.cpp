// The schedule list of the "Schedule" page: the Schedule and Remove buttons, the schedule file
// through start and shutdown, the timing controls, and the scheduler's Start and Stop.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "gui/protocolpane.h"
#include "gui/schedulecontroller.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "platform/paths.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Puts a path into status panel 0, as saving or opening a task does, and presses "Schedule".
void Schedule(MainWindow& window, const QString& path) {
    window.document().SetPath(path.toStdString());
    window.taskPage()->scheduleButton()->click();
}

}  // namespace

class ScheduleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void scheduleFileRoundTripThroughStartAndShutdown();
    void exitWritesAnEmptiedList();
    void anUnreadableScheduleFileIsNotOverwritten();
    void scheduleAddsEachFileOnceInOrder();
    void removeAndTheTabsVisibility();
    void timingControlsAndTheirRanges();
    void startAndStop();
};

void ScheduleTest::scheduleFileRoundTripThroughStartAndShutdown() {
    TestHome home;
    const QString file = home.programFolder() + QStringLiteral("/schedule.txt");
    WriteBytes(file, "/data/zeta.cvd\r\n\r\n/data/Beta.cvd\r\n/data/alpha.cvd");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QListWidget* list = window->schedulePage()->scheduleList();
    QCOMPARE(Lines(list), (QStringList{"/data/alpha.cvd", "/data/Beta.cvd", "/data/zeta.cvd"}));
    QVERIFY(window->isPageVisible(window->schedulePage()));
    QVERIFY(dialogs.messages.empty());

    Schedule(*window, QStringLiteral("/data/Gamma.cvd"));
    window.reset();
    QCOMPARE(ReadBytes(file), QByteArray("/data/alpha.cvd\r\n/data/Beta.cvd\r\n/data/Gamma.cvd\r\n"
                                         "/data/zeta.cvd\r\n"));

    // An existing but empty file: an empty list and no tab; the end writes it empty again.
    WriteBytes(file, "");
    window = StartMainWindow(dialogs);
    QCOMPARE(window->schedulePage()->scheduleList()->count(), 0);
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    window.reset();
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(ReadBytes(file), QByteArray());
}

void ScheduleTest::exitWritesAnEmptiedList() {
    TestHome home;
    const QString file = home.programFolder() + QStringLiteral("/schedule.txt");
    WriteBytes(file, "/data/a.cvd\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QListWidget* list = window->schedulePage()->scheduleList();
    list->setCurrentRow(0);
    window->schedulePage()->removeButton()->click();
    // "Exit" ends the program also while the scheduler runs.
    window->schedulePage()->startButton()->click();
    window->settingsPage()->exitButton()->click();
    QVERIFY(window->exitRequested());
    window.reset();
    QCOMPARE(ReadBytes(file), QByteArray());
}

void ScheduleTest::anUnreadableScheduleFileIsNotOverwritten() {
    TestHome home;
    // The schedule file is a link to something that cannot be read as a file (as a link to a
    // disk that is not mounted yet would be): the start reports it, and the end leaves it.
    const QString target = home.file(QStringLiteral("elsewhere/schedule"));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QDir().mkpath(home.programFolder()));
    const QString file = home.programFolder() + QStringLiteral("/schedule.txt");
    QVERIFY(QFile::link(target, file));
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("schedule.txt")));
    QCOMPARE(window->schedulePage()->scheduleList()->count(), 0);
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    window.reset();
    QCOMPARE(QFileInfo(file).symLinkTarget(), target);
    QVERIFY(QFileInfo(target).isDir());
}

void ScheduleTest::scheduleAddsEachFileOnceInOrder() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    for (const char* path : {"/t/b.cvd", "/t/c.cvd", "/t/A.cvd", "/t/b.cvd", "/t/a0.cvd"})
        Schedule(*window, QString::fromLatin1(path));
    QListWidget* list = window->schedulePage()->scheduleList();
    // Without regard to letter case: "A" before "a0" before "b", whatever the order of adding.
    const QStringList sorted{"/t/A.cvd", "/t/a0.cvd", "/t/b.cvd", "/t/c.cvd"};
    QCOMPARE(Lines(list), sorted);
    QVERIFY(window->isPageVisible(window->schedulePage()));

    // Two spellings of one file under the platform's path rule are listed once; on a system
    // whose file names keep letter case apart they are two files, listed side by side.
    Schedule(*window, QStringLiteral("/t/B.cvd"));
    if (platform::PathsEqual("/t/B.cvd", "/t/b.cvd")) {
        QCOMPARE(Lines(list), sorted);
    } else {
        QCOMPARE(Lines(list),
                 (QStringList{"/t/A.cvd", "/t/a0.cvd", "/t/B.cvd", "/t/b.cvd", "/t/c.cvd"}));
    }
    QStringList model;
    for (const auto& path : window->scheduleController()->list().paths())
        model << QString::fromStdString(path);
    QCOMPARE(model, Lines(list));

    // A new task has no file: nothing is added.
    const int count = list->count();
    Schedule(*window, QString());
    QCOMPARE(list->count(), count);
}

void ScheduleTest::removeAndTheTabsVisibility() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    Schedule(*window, QStringLiteral("/t/a.cvd"));
    Schedule(*window, QStringLiteral("/t/b.cvd"));
    SchedulePage* page = window->schedulePage();
    QListWidget* list = page->scheduleList();
    window->pageControl()->setCurrentWidget(page);

    // No line selected: nothing changes while lines remain.
    list->clearSelection();
    page->removeButton()->click();
    QCOMPARE(list->count(), 2);

    list->setCurrentRow(0);
    page->removeButton()->click();
    QCOMPARE(Lines(list), QStringList{"/t/b.cvd"});
    QCOMPARE(window->scheduleController()->list().size(), size_t{1});
    QVERIFY(window->isPageVisible(page));
    QCOMPARE(window->pageControl()->currentWidget(), page);

    // "New" hides the tab only when the list is empty.
    window->taskPage()->newTaskButton()->click();
    QVERIFY(window->isPageVisible(page));

    list->setCurrentRow(0);
    page->removeButton()->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(!window->isPageVisible(page));
    QCOMPARE(window->pageControl()->currentWidget(), window->taskPage());

    // Remove on an empty list keeps the tab hidden; "Schedule" brings it back.
    page->removeButton()->click();
    QVERIFY(!window->isPageVisible(page));
    Schedule(*window, QStringLiteral("/t/c.cvd"));
    QVERIFY(window->isPageVisible(page));
    list->setCurrentRow(0);
    page->removeButton()->click();
    window->taskPage()->newTaskButton()->click();
    QVERIFY(!window->isPageVisible(page));
}

void ScheduleTest::timingControlsAndTheirRanges() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    SchedulePage* page = window->schedulePage();
    struct Range {
        UpDown* field;
        int minimum;
        int maximum;
    };
    for (const Range& range : {Range{page->intervalMinutes(), 1, 14400},
                               Range{page->dailyHour(), 0, 23}, Range{page->weeklyHour(), 0, 23}}) {
        QCOMPARE(range.field->minimum(), range.minimum);
        QCOMPARE(range.field->maximum(), range.maximum);
        QVERIFY(range.field->findChild<QLineEdit*>()->isReadOnly());
        range.field->setValue(range.maximum + 1);
        QCOMPARE(range.field->value(), range.maximum);
    }
    QComboBox* day = page->weekday();
    QCOMPARE(day->count(), 7);
    day->setCurrentIndex(6);
    QCOMPARE(page->weekdayIndex(), 6);
    // A typed day that is none of the items selects none, and is not added.
    day->lineEdit()->setText(QStringLiteral("Someday"));
    QTest::keyClick(day->lineEdit(), Qt::Key_Return);
    QCOMPARE(page->weekdayIndex(), -1);
    QCOMPARE(day->count(), 7);
    day->lineEdit()->setText(QStringLiteral("tuesday"));
    QCOMPARE(page->weekdayIndex(), 1);
}

void ScheduleTest::startAndStop() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    SchedulePage* page = window->schedulePage();
    QTimer* timer = window->scheduleTimer();
    WriteProtocol(page->protocol(), QStringLiteral("an old line"));
    page->intervalMinutes()->setValue(3);

    page->startButton()->click();
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3 * 60000);
    QVERIFY(!page->startButton()->isEnabled());
    QVERIFY(page->stopButton()->isEnabled());
    QVERIFY(!window->scheduleController()->closeAllowed());
    QVERIFY(page->protocol()->toPlainText().isEmpty());
    QCOMPARE(window->scheduleController()->state(), ScheduleController::State::Armed);
    window->show();
    QVERIFY(!window->close());

    // The period is set at Start; the hour modes tick every 55 seconds.
    page->stopButton()->click();
    QVERIFY(!timer->isActive());
    QVERIFY(page->startButton()->isEnabled());
    QVERIFY(!page->stopButton()->isEnabled());
    QVERIFY(window->scheduleController()->closeAllowed());
    QCOMPARE(window->scheduleController()->state(), ScheduleController::State::Stopped);
    for (QRadioButton* mode : {page->dailyButton(), page->weeklyButton()}) {
        mode->setChecked(true);
        page->startButton()->click();
        QCOMPARE(timer->interval(), 55000);
        page->stopButton()->click();
    }
    // Without notifications nothing is written or mailed.
    QVERIFY(page->protocol()->toPlainText().isEmpty());
    QVERIFY(dialogs.messages.empty());
}

QTEST_MAIN(ScheduleTest)
#include "schedule_test.moc"
