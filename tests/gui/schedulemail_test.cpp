// The scheduler's notification mails against a real SMTP server on 127.0.0.1: Start and Stop,
// the protocol of a pass, and a mail that fails in an unattended pass.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "gui/jobcontroller.h"
#include "gui/protocolpane.h"
#include "gui/schedulecontroller.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/widgets.h"
#include "protocol/protocol_line.h"
#include "support/filetime.h"
#include "support/guitest.h"
#include "support/jobtest.h"
#include "support/smtpserver.h"
#include "tasks/definitionfile.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

using State = ScheduleController::State;

namespace {

constexpr int kWaitMs = 60000;

void FillMailSettings(MainWindow& w, int port) {
    SettingsPage* page = w.settingsPage();
    page->notificationsBox()->setChecked(true);
    page->addressEdit()->setText(QStringLiteral("ops@example.org"));
    page->accountEdit()->setText(QStringLiteral("corvane@example.org"));
    page->serverEdit()->setText(QStringLiteral("127.0.0.1"));
    page->portEdit()->setText(QString::number(port));
    page->passwordEdit()->setText(QStringLiteral("secret"));
    page->authenticationBox()->setChecked(false);
}

QStringList PaneMessages(const MainWindow& w) {
    QStringList lines;
    for (const auto& line : PaneLines(w.schedulePage()->protocol()))
        lines << QString::fromStdString(line);
    return Messages(lines);
}

// The messages of a mail's body, top line first.
QStringList BodyMessages(const ReceivedMail& mail) {
    QStringList lines = QString::fromStdString(mail.body).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return Messages(lines);
}

void Tick(MainWindow& w) {
    w.scheduleController()->onScheduleTimer();
    QTRY_VERIFY_WITH_TIMEOUT(w.scheduleController()->state() != State::InPass && !w.jobRunning(),
                             kWaitMs);
}

}  // namespace

class ScheduleMailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void startAndStopAreMailed();
    void aPassIsMailedWithItsLines();
    void aFailedMailLeavesALineAndTheNextMailCarriesEverything();
};

void ScheduleMailTest::startAndStopAreMailed() {
    TestHome home;
    SmtpTestServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    FillMailSettings(w, server.port());
    WriteProtocol(w.schedulePage()->protocol(), QStringLiteral("an old line"));
    QSignalSpy finished(&w, &MainWindow::notificationFinished);

    w.schedulePage()->startButton()->click();
    // The window does not wait for the mail, and the pane is empty at once.
    QVERIFY(w.scheduleTimer()->isActive());
    QVERIFY(PaneMessages(w).isEmpty());
    QVERIFY(finished.wait(kWaitMs));
    w.schedulePage()->stopButton()->click();
    QVERIFY(!w.scheduleTimer()->isActive());
    QVERIFY(PaneMessages(w).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);

    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t{2});
    QCOMPARE(BodyMessages(mails[0]), QStringList{"Scheduled tasks started"});
    QCOMPARE(BodyMessages(mails[1]), QStringList{"Scheduled tasks stopped"});
    QCOMPARE(mails[0].recipients,
             (std::vector<std::string>{"ops@example.org", "corvane@example.org"}));
    QVERIFY(dialogs.messages.empty());
}

void ScheduleMailTest::aPassIsMailedWithItsLines() {
    TestHome home;
    SmtpTestServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    Put(source, "a.txt", "alpha");
    Put(target, "a.txt", "alpha");
    // Nothing to do, so the job ends as a stop does. Two files written one after the other may
    // get times a clock tick apart, and a newer target is a line of its own in the protocol:
    // the target takes the source's time.
    SetLastWriteTimeNs(Path(target, "a.txt").toStdString(),
                       LastWriteTimeNs(Path(source, "a.txt").toStdString()));
    const std::string file = files / "task.cvd";
    tasks::WriteDefinitionFile(
        file, {"Nothing", tasks::kDataBackup, {{source.path(), target.path(), 0}}});
    w.document().SetPath(file);
    w.scheduleController()->onScheduleOpenTask();
    FillMailSettings(w, server.port());
    w.scheduleController()->setClock([] { return platform::LocalDateTime{}; });
    QSignalSpy finished(&w, &MainWindow::notificationFinished);
    w.schedulePage()->startButton()->click();
    QVERIFY(finished.wait(kWaitMs));

    Tick(w);
    // The scheduler stays armed, and the pass's mail goes out.
    QCOMPARE(w.scheduleController()->state(), State::Armed);
    QVERIFY(w.scheduleTimer()->isActive());
    QVERIFY(!w.scheduleController()->closeAllowed());
    const QStringList pass{"", "Task completed", "Execute " + QString::fromStdString(file),
                           "Scheduled tasks "};
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QVERIFY(finished.at(1).at(0).toBool());
    QVERIFY(PaneMessages(w).isEmpty());
    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t{2});
    QCOMPARE(BodyMessages(mails[1]), pass);
    QVERIFY(dialogs.messages.empty());
}

void ScheduleMailTest::aFailedMailLeavesALineAndTheNextMailCarriesEverything() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    FillMailSettings(w, ClosedPort());
    w.settingsPage()->notificationsBox()->setChecked(false);
    w.scheduleController()->setClock([] { return platform::LocalDateTime{}; });
    TempDir files, source, target;
    Put(source, "a.txt", "alpha");
    const std::string file = files / "task.cvd";
    tasks::WriteDefinitionFile(file,
                               {"Copy", tasks::kDataBackup, {{source.path(), target.path(), 0}}});
    w.document().SetPath(file);
    w.scheduleController()->onScheduleOpenTask();
    w.schedulePage()->startButton()->click();
    w.settingsPage()->notificationsBox()->setChecked(true);
    QSignalSpy finished(&w, &MainWindow::notificationFinished);

    Tick(w);
    // The mail may have failed while the pass was awaited already.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QVERIFY(!finished.at(0).at(0).toBool());
    // Nobody is there to answer a box: the failure is a line, and the pass's lines stay.
    QVERIFY(dialogs.messages.empty());
    const QStringList kept = PaneMessages(w);
    QCOMPARE(kept.size(), 5);
    QVERIFY(kept[0].startsWith(QStringLiteral("E-mail not sent: ")));
    QCOMPARE(kept.last(), QStringLiteral("Scheduled tasks "));
    QCOMPARE(w.scheduleController()->state(), State::Armed);
    QVERIFY(w.scheduleTimer()->isActive());

    SmtpTestServer server;
    w.settingsPage()->portEdit()->setText(QString::number(server.port()));
    Tick(w);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kWaitMs);
    QVERIFY(finished.at(1).at(0).toBool());
    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t{1});
    const QStringList body = BodyMessages(mails[0]);
    QCOMPARE(body.size(), 9);
    QCOMPARE(body.mid(4), kept);
    QVERIFY(PaneMessages(w).isEmpty());
}

QTEST_MAIN(ScheduleMailTest)
#include "schedulemail_test.moc"
