// The mail settings of the Settings page, the "Test" button and the sending of the schedule
// protocol, against a real SMTP server on 127.0.0.1.

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include "gui/mailer.h"
#include "gui/protocolpane.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "protocol/protocol_line.h"
#include "settings/settings.h"
#include "support/guitest.h"
#include "support/smtpserver.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// The one line the Test button writes to the protocol pane. The pane's message and the mailed body
// are both compared against it.
const QString kTestText = QStringLiteral("Test message sent by Halvorix Corvane e-mail client");
// Long enough for any mail to a local server; a hang fails the test instead of stalling it.
constexpr int kMailWait = 60000;

void FillMailSettings(MainWindow& window, int port, const QString& password = "secret",
                      bool authentication = true) {
    SettingsPage* page = window.settingsPage();
    page->addressEdit()->setText(QStringLiteral("a@x.org, b@x.org"));
    page->accountEdit()->setText(QStringLiteral("alice@example.org"));
    page->serverEdit()->setText(QStringLiteral("127.0.0.1"));
    page->portEdit()->setText(QString::number(port));
    page->passwordEdit()->setText(password);
    page->authenticationBox()->setChecked(authentication);
}

// Reduces each pane line to its message part with protocol::MessageOf. Comparisons then look only
// at the message, not the rest of the protocol line form.
QStringList Messages(const QTextEdit* pane) {
    QStringList texts;
    for (const auto& line : PaneLines(pane))
        texts << QString::fromStdString(std::string(protocol::MessageOf(line)));
    return texts;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH.
class MailTest : public QObject {
    Q_OBJECT

private slots:
    // Closing or destroying a test's window must not quit the application, since later tests in
    // the same run still need its event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void testMailGoesOutAndEmptiesTheProtocol();
    void failedTestMailWarnsAndEmptiesTheProtocol_data();
    void failedTestMailWarnsAndEmptiesTheProtocol();
    void testNeedsAllFiveFields_data();
    void testNeedsAllFiveFields();
    void unattendedFailureIsAProtocolLine();
    void linesWrittenDuringTheMailStay();
    void whatTheUserTypesIsMailed();
    void closingDuringAHangingMailDoesNotWait();
    void deletionGuardSetting();
    void testMailOverTls_data();
    void testMailOverTls();
    void testMailRefusesACertificateThatDoesNotVerify();
    void settingsFileKeepsTheAccountPrivate();
};

// A clean send. The server requires LOGIN with the password FillMailSettings uses, so this success
// also covers the authentication path.
void MailTest::testMailGoesOutAndEmptiesTheProtocol() {
    TestHome home;
    SmtpTestServer server({.user = "alice@example.org", .password = "secret", .requireAuth = true});
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port());
    QTextEdit* pane = window->schedulePage()->protocol();
    // An older line sits in the pane before the click. The check below shows the Test button's
    // line replaces it rather than joining it.
    WriteProtocol(pane, QStringLiteral("an older line"));
    // Records every notificationFinished emission. Argument 0 is the success flag and argument 1
    // is the reason text checked in the failure tests.
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->settingsPage()->testButton()->click();
    // The click returned before the mail went out: the window does not wait for the server.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(Messages(pane), QStringList{kTestText});
    // While the mail is pending the button is disabled, so a disabled QToolButton ignores a second
    // click. It is enabled again once the result arrives.
    QVERIFY(!window->settingsPage()->testButton()->isEnabled());

    // wait runs the event loop until the signal arrives or kMailWait passes. The send result can
    // only be delivered inside that loop.
    QVERIFY(finished.wait(kMailWait));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // After a successful test mail the pane is empty, so the test line is not mailed again with
    // the next notification.
    QVERIFY(pane->document()->isEmpty());
    QVERIFY(window->settingsPage()->testButton()->isEnabled());
    QVERIFY(dialogs.messages.empty());

    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t(1));
    // The account is the LOGIN user. It is also appended as a third recipient after the two
    // addresses of the address field, in that order.
    QCOMPARE(mails[0].auth, std::string("LOGIN alice@example.org"));
    QCOMPARE(mails[0].recipients,
             (std::vector<std::string>{"a@x.org", "b@x.org", "alice@example.org"}));
    // The body is the single test line in the protocol line form.
    const std::string body = mails[0].body;
    // The body must be exactly one line ending in a newline. The size check rules out a lone
    // newline and the count below rules out a second line.
    QVERIFY(body.size() > 1 && body.back() == '\n');
    QCOMPARE(std::count(body.begin(), body.end(), '\n'), 1L);
    // Cutting the final newline leaves one protocol line, whose message part must be the test
    // text.
    QCOMPARE(
        QString::fromStdString(std::string(protocol::MessageOf(body.substr(0, body.size() - 1)))),
        kTestText);
}

// Two ways for the test mail to fail: nothing listens on the port from ClosedPort, or the server
// rejects the wrong password.
void MailTest::failedTestMailWarnsAndEmptiesTheProtocol_data() {
    QTest::addColumn<bool>("closedPort");
    QTest::newRow("closed port") << true;
    QTest::newRow("refused login") << false;
}

void MailTest::failedTestMailWarnsAndEmptiesTheProtocol() {
    QFETCH(bool, closedPort);
    TestHome home;
    SmtpTestServer server({.user = "alice@example.org", .password = "secret", .requireAuth = true});
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    if (closedPort)
        FillMailSettings(*window, ClosedPort());
    else
        FillMailSettings(*window, server.port(), QStringLiteral("wrong"));
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->settingsPage()->testButton()->click();
    QVERIFY(finished.wait(kMailWait));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // A failure carries a non-empty reason as the signal's second argument; the warning box below
    // shows the same text.
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
    // Exactly one warning box is shown, with the same title and text, whichever of the two causes
    // failed.
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QCOMPARE(dialogs.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("E-mail not sent..."));
    QCOMPARE(dialogs.messages[0].text,
             QStringLiteral("There is an error in your e-mail settings or there is no "
                            "connection to your internet provider!"));
    // The reason below the text: what the user needs to mend the settings.
    QCOMPARE(dialogs.messages[0].informativeText, finished.at(0).at(1).toString());
    // The test's line leaves the pane as after a sent test: the next pass's mail must not
    // carry it.
    QVERIFY(window->schedulePage()->protocol()->document()->isEmpty());
    QVERIFY(window->settingsPage()->testButton()->isEnabled());
    // The server recorded no mail in either case.
    QVERIFY(server.mails().empty());
}

// Each row names one of the five line edits by its object name. Clearing any single one must stop
// the Test button before a mail starts.
void MailTest::testNeedsAllFiveFields_data() {
    QTest::addColumn<QString>("field");
    for (const char* name :
         {"LabeledEdit6", "LabeledEdit3", "LabeledEdit2", "LabeledEdit1", "LabeledEdit8"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Authentication is off here, so the server's default setup needs no login. The refusal must come
// from the empty field alone.
void MailTest::testNeedsAllFiveFields() {
    QFETCH(QString, field);
    TestHome home;
    SmtpTestServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // Neither the notification switch nor the authentication switch matters to the test.
    FillMailSettings(*window, server.port(), QStringLiteral("secret"), false);
    // Only the field named by the row is cleared; the other four keep FillMailSettings' values.
    window->findChild<QLineEdit*>(field)->clear();
    QTextEdit* pane = window->schedulePage()->protocol();
    // A line in the pane before the click, which the refused send must leave untouched.
    WriteProtocol(pane, QStringLiteral("kept"));
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->settingsPage()->testButton()->click();
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QCOMPARE(dialogs.messages[0].icon, QMessageBox::Warning);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("Account..."));
    QCOMPARE(dialogs.messages[0].text, QStringLiteral("E-mail account information is missing"));
    QCOMPARE(Messages(pane), QStringList{QStringLiteral("kept")});
    // Nothing reached the mailer and no finished signal was emitted: the empty field is caught
    // before a send is queued.
    QCOMPARE(window->mailer()->pending(), 0);
    QCOMPARE(finished.count(), 0);
}

// In ProtocolLine mode a failure is reported as a line in the pane instead of a message box.
// ClosedPort guarantees the failure.
void MailTest::unattendedFailureIsAProtocolLine() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, ClosedPort());
    QTextEdit* pane = window->schedulePage()->protocol();
    // A text line followed by an empty line. Both must stay in the pane, behind the new error
    // line.
    WriteProtocol(pane, QStringLiteral("Scheduled tasks "));
    WriteProtocol(pane, QString());
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->SendNotification(MainWindow::MailFailure::ProtocolLine);
    QVERIFY(finished.wait(kMailWait));
    QVERIFY(dialogs.messages.empty());
    const QStringList lines = Messages(pane);
    // Three lines: the error first, then the empty line, then the first written. The pane lists
    // its newest line first.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("E-mail not sent: ")), qPrintable(lines[0]));
    // With nothing listening on the port, the reason is expected to name the failed connect.
    QVERIFY2(lines[0].contains(QStringLiteral("connect")), qPrintable(lines[0]));
    QCOMPARE(lines.mid(1), (QStringList{QString(), QStringLiteral("Scheduled tasks ")}));
}

// The mail carries the pane as it stood at the send. Only those lines are removed afterwards; a
// line written later stays.
void MailTest::linesWrittenDuringTheMailStay() {
    TestHome home;
    SmtpTestServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port(), QStringLiteral("secret"), false);
    QTextEdit* pane = window->schedulePage()->protocol();
    WriteProtocol(pane, QStringLiteral("first"));
    WriteProtocol(pane, QStringLiteral("second"));
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    // The send is only started here; nothing completes before the event loop runs.
    window->SendNotification();
    // The result can only arrive through the event loop, which has not run yet.
    WriteProtocol(pane, QStringLiteral("written meanwhile"));
    QVERIFY(finished.wait(kMailWait));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The two mailed lines are gone and only the later line is left.
    QCOMPARE(Messages(pane), QStringList{QStringLiteral("written meanwhile")});

    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t(1));
    // Newest first in the body too: "second" was written after "first" and appears before it.
    QVERIFY(mails[0].body.find("second") < mails[0].body.find("first"));
    QVERIFY(mails[0].body.find("meanwhile") == std::string::npos);
}

// The pane is editable, and text the user types there is mailed like written lines.
void MailTest::whatTheUserTypesIsMailed() {
    TestHome home;
    SmtpTestServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port(), QStringLiteral("secret"), false);
    QTextEdit* pane = window->schedulePage()->protocol();
    QVERIFY(!pane->isReadOnly());
    WriteProtocol(pane, QStringLiteral("Scheduled tasks "));
    // Typing at the start puts the typed text before the written line. Return ends it as a line of
    // its own.
    pane->moveCursor(QTextCursor::Start);
    QTest::keyClicks(pane, QStringLiteral("Disk swapped on Monday"));
    QTest::keyClick(pane, Qt::Key_Return);
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->SendNotification();
    QVERIFY(finished.wait(kMailWait));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t(1));
    // Searching with the trailing newline shows the typed text arrived as a whole line.
    const size_t typed = mails[0].body.find("Disk swapped on Monday\n");
    QVERIFY2(typed != std::string::npos, mails[0].body.c_str());
    QVERIFY(typed < mails[0].body.find("Scheduled tasks"));
    // After a successful send the typed line is cleared along with the rest.
    QVERIFY(pane->document()->isEmpty());
}

// A server that never answers. The pending mail must not hold up the window's destruction or raise
// a box.
void MailTest::closingDuringAHangingMailDoesNotWait() {
    TestHome home;
    SilentServer server;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port());
    window->settingsPage()->testButton()->click();
    // Exactly one mail is in flight when the window is destroyed.
    QCOMPARE(window->mailer()->pending(), 1);
    // The mail would wait minutes for the silent server; the window's end cancels it.
    window.reset();
    // Ending with the mail pending shows no message box.
    QVERIFY(dialogs.messages.empty());
}

// The DeletionGuard box starts checked and is collected as deletionGuard 1. Unchecked, it is
// written as 0 at the window's end and comes back unchecked at the next start.
void MailTest::deletionGuardSetting() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    auto* guard = window->findChild<QCheckBox*>(QStringLiteral("DeletionGuard"));
    QVERIFY(guard);
    QCOMPARE(guard->text(), QStringLiteral("Guard scheduled backups against mass deletion"));
    QVERIFY(guard->isChecked());
    QCOMPARE(window->CollectSettings().deletionGuard, 1);
    guard->setChecked(false);
    // Destroying the window writes the settings file.
    window.reset();

    // Read straight from the file without a window, so the 0 must have come from the shutdown's
    // write.
    const auto read = settings::ReadSettings(home.settingsFile().toStdString(), "");
    QCOMPARE(read.settings.deletionGuard, 0);
    window = StartMainWindow(dialogs);
    QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("DeletionGuard"))->isChecked());
}

// The servers present certificates of with_test_ca.sh, which runs this program with a
// certificate store of its own that trusts the test authority.
void MailTest::testMailOverTls_data() {
    // tls carries an Options::Tls value cast to int. The tests reach the server through
    // server.port() whatever the row passes as port.
    QTest::addColumn<int>("tls");
    QTest::addColumn<int>("port");
    QTest::newRow("STARTTLS") << int(SmtpTestServer::Options::Tls::StartTls) << 0;
    QTest::newRow("TLS on port 465") << int(SmtpTestServer::Options::Tls::Implicit) << 465;
}

void MailTest::testMailOverTls() {
    QFETCH(int, tls);
    QFETCH(int, port);
    std::string why;
    const std::string folder = TlsTestFolder(why);
    // Without the test certificate folder the test is skipped with TlsTestFolder's reason instead
    // of failing.
    if (folder.empty()) QSKIP(why.c_str());
    TestHome home;
    SmtpTestServer server({.user = "alice@example.org",
                           .password = "secret",
                           .requireAuth = true,
                           .tls = SmtpTestServer::Options::Tls(tls),
                           .certificate = folder + "/trusted.pem",
                           .key = folder + "/trusted.key",
                           .port = port});
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port());
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->settingsPage()->testButton()->click();
    QVERIFY(finished.wait(kMailWait));
    // On failure the signal's reason text is printed with the check.
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(finished.at(0).at(1).toString()));
    QVERIFY(dialogs.messages.empty());
    QVERIFY(window->schedulePage()->protocol()->document()->isEmpty());
    const auto mails = server.mails();
    QCOMPARE(mails.size(), size_t(1));
    // The server saw the message inside a TLS session, with the same login and recipients as in
    // plain mode.
    QVERIFY(mails[0].tls);
    QCOMPARE(mails[0].auth, std::string("LOGIN alice@example.org"));
    QCOMPARE(mails[0].recipients,
             (std::vector<std::string>{"a@x.org", "b@x.org", "alice@example.org"}));
}

// The server presents the untrusted certificate. The client must give up during the handshake,
// warn and send neither mail nor login.
void MailTest::testMailRefusesACertificateThatDoesNotVerify() {
    std::string why;
    const std::string folder = TlsTestFolder(why);
    if (folder.empty()) QSKIP(why.c_str());
    TestHome home;
    SmtpTestServer server({.user = "alice@example.org",
                           .password = "secret",
                           .tls = SmtpTestServer::Options::Tls::StartTls,
                           .certificate = folder + "/untrusted.pem",
                           .key = folder + "/untrusted.key"});
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillMailSettings(*window, server.port());
    QSignalSpy finished(window.get(), &MainWindow::notificationFinished);

    window->settingsPage()->testButton()->click();
    QVERIFY(finished.wait(kMailWait));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(dialogs.messages.size(), size_t(1));
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("E-mail not sent..."));
    // The TLS library's verification error reaches the user as the box's informative text.
    QVERIFY2(
        dialogs.messages[0].informativeText.contains(QStringLiteral("certificate verify failed")),
        qPrintable(dialogs.messages[0].informativeText));
    // A failed test also empties the pane, as in failedTestMailWarnsAndEmptiesTheProtocol.
    QVERIFY(window->schedulePage()->protocol()->document()->isEmpty());  // a failed test
    QVERIFY(server.mails().empty());
    // plainLogins recorded nothing, so no login was sent to the server.
    QCOMPARE(server.plainLogins(), std::string());
}

// The settings file holds the mail account: a first start leaves it readable by its owner
// alone, and a mode the user gave it stays through every later save.
void MailTest::settingsFileKeepsTheAccountPrivate() {
    TestHome home;
    ScriptedDialogs dialogs;
    const QByteArray path = home.settingsFile().toLocal8Bit();
    auto window = StartMainWindow(dialogs);
    // Port 25 is never contacted; nothing here sends, the values only need to be saved.
    FillMailSettings(*window, 25);
    window.reset();
    // Zero-initialised so a failed stat leaves no stray mode behind the comparison.
    struct stat st {};
    QCOMPARE(stat(path.constData(), &st), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits; 0600
    // is read and write for the owner only.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    // The password key is in the file, so the mode check concerns a file that holds the account.
    QVERIFY(ReadBytes(home.settingsFile()).contains("PWD="));

    // A mode the user chose; the next save must keep 0640 instead of going back to 0600.
    QCOMPARE(chmod(path.constData(), 0640), 0);
    window = StartMainWindow(dialogs);
    // A changed value, so the file is really rewritten at the window's end below.
    window->settingsPage()->portEdit()->setText(QStringLiteral("587"));
    window.reset();
    QCOMPARE(stat(path.constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QVERIFY(ReadBytes(home.settingsFile()).contains("Port=587"));
}

QTEST_MAIN(MailTest)
#include "mail_test.moc"
