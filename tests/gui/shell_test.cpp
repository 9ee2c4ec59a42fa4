// The product's own windows (splash, About box) and the desktop's file association.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui/aboutbox.h"
#include "gui/convert.h"
#include "gui/settingspage.h"
#include "gui/splash.h"
#include "platform/memory.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Both files lie below the XDG_DATA_HOME that TestHome sets, which is where the file-type
// registration writes.
QString DesktopEntry(const TestHome& home) {
    return home.file(QStringLiteral(".local/share/applications/corvane.desktop"));
}
QString MimeType(const TestHome& home) {
    return home.file(QStringLiteral(".local/share/mime/packages/corvane.xml"));
}

// "Win" of section "Registry" as the settings file holds it; empty when it is missing.
QString RegistryMark(const TestHome& home) {
    // A missing settings file reads as empty bytes, so nothing matches and the mark comes back
    // empty.
    const QString text = QString::fromLatin1(ReadBytes(home.settingsFile()));
    // After the "[Registry]" line (CRLF or LF) it may skip any run of text that holds no '[', so a
    // "Win=" line in a later section is never taken; it captures the rest of the Win line without
    // its line end, e.g. "[Registry]\r\nWin=1\r\n" gives "1".
    const QRegularExpression win(
        QStringLiteral("\\[Registry\\]\\r?\\n(?:[^\\[]*\\n)?Win=([^\\r\\n]*)"));
    const auto match = win.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Each test builds its own TestHome, so no registration, settings file or mark carries over from
// one test to the next.
class ShellTest : public QObject {
    Q_OBJECT

private slots:
    // Windows are built and destroyed many times here; without this, destroying the last one could
    // end the application during the run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void theFirstStartRegistersAndTheMarkEndsIt();
    void aRegistrationThatFailsIsTriedAgain();
    void aMarkOtherThanOneRegistersAgain();
    void theAboutBoxShowsTheMemoryFigures();
    void enterAndEscCloseTheAboutBox();
    void memoryFiguresAreFormattedAsTheLocaleWritesNumbers();
    void theSplashWindowClosesItselfOnce();
};

void ShellTest::theFirstStartRegistersAndTheMarkEndsIt() {
    TestHome home;
    ScriptedDialogs dialogs;
    // The window is built, started and destroyed at once, so the checks see what a whole start and
    // ShutDown left on disk.
    StartMainWindow(dialogs).reset();
    QVERIFY(QFileInfo::exists(MimeType(home)));
    const QString entry = QString::fromUtf8(ReadBytes(DesktopEntry(home)));
    // The Exec line must name the running test binary's own path, quoted, followed by the %f field
    // code for one file.
    QVERIFY2(entry.contains(
                 QStringLiteral("Exec=\"%1\" %f").arg(QCoreApplication::applicationFilePath())),
             qPrintable(entry));
    QCOMPARE(RegistryMark(home), QStringLiteral("1"));

    // With the mark set, a later start leaves the desktop alone, even when the files are gone.
    QFile::remove(DesktopEntry(home));
    QFile::remove(MimeType(home));
    StartMainWindow(dialogs).reset();
    QVERIFY(!QFileInfo::exists(DesktopEntry(home)));
    QVERIFY(!QFileInfo::exists(MimeType(home)));
    QCOMPARE(RegistryMark(home), QStringLiteral("1"));
    QVERIFY(dialogs.messages.empty());
}

void ShellTest::aRegistrationThatFailsIsTriedAgain() {
    TestHome home;
    ScriptedDialogs dialogs;
    // A file where the data folder should be: nothing can be written below it.
    WriteBytes(home.file(QStringLiteral(".local/share")), "x");
    // The registration fails below the blocking file, yet the settings file is still written; the
    // mark stays unset.
    StartMainWindow(dialogs).reset();
    QVERIFY(QFileInfo::exists(home.settingsFile()));
    QCOMPARE(RegistryMark(home), QString());
    QVERIFY(dialogs.messages.empty());  // no message about it

    // With the blocking file gone, the next start succeeds and sets the mark to "1".
    QFile::remove(home.file(QStringLiteral(".local/share")));
    StartMainWindow(dialogs).reset();
    QVERIFY(QFileInfo::exists(DesktopEntry(home)));
    QCOMPARE(RegistryMark(home), QStringLiteral("1"));
}

void ShellTest::aMarkOtherThanOneRegistersAgain() {
    // Each value other than "1", the empty one included, must lead to a fresh registration; every
    // round gets a new home, so the desktop entry starts absent.
    for (const QByteArray& mark : {QByteArray("0"), QByteArray("yes"), QByteArray("")}) {
        TestHome home;
        ScriptedDialogs dialogs;
        // The CRLF line ends are accepted by the pattern in RegistryMark.
        WriteBytes(home.settingsFile(), "[Registry]\r\nWin=" + mark + "\r\n");
        StartMainWindow(dialogs).reset();
        QVERIFY2(QFileInfo::exists(DesktopEntry(home)), mark.constData());
        QCOMPARE(RegistryMark(home), QStringLiteral("1"));
    }
}

void ShellTest::theAboutBoxShowsTheMemoryFigures() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // The figures are the machine's real ones, so the box is checked against the same query.
    const platform::MemoryStatus machine = platform::QueryMemoryStatus();
    QVERIFY(machine.totalPhysical > 0);

    std::vector<const QDialog*> boxes;
    // One scripted answer is queued before each click; ScriptedDialogs::exec takes them in order,
    // one per dialog shown.
    for (int opening = 0; opening < 2; ++opening) {
        // A dialog that is not an AboutBox is still recorded, and it is answered with 0, a
        // rejection.
        dialogs.dialogAnswers.push_back([&](QDialog& dialog) {
            boxes.push_back(&dialog);
            auto* box = qobject_cast<AboutBox*>(&dialog);
            if (!box) return 0;
            // QCOMPARE and QVERIFY return from the function they sit in, so they need this void
            // lambda inside the int-returning answer; a failure is recorded, and the box is still
            // accepted below.
            [&] {
                QCOMPARE(box->windowTitle(), QStringLiteral("About Vantorel"));
                QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
                QCOMPARE(box->size(), QSize(517, 362));
                QCOMPARE(box->physMem()->text(),
                         AboutBox::PhysicalMemoryText(machine.totalPhysical, QLocale()));
                // One to three digits, a space, then a percent sign; the value is then bounded to
                // at most 100.
                const QRegularExpression percent(QStringLiteral("^(\\d{1,3}) %$"));
                const auto match = percent.match(box->freeRes()->text());
                QVERIFY2(match.hasMatch(), qPrintable(box->freeRes()->text()));
                QVERIFY(match.captured(1).toInt() <= 100);
                const auto* name = box->findChild<QLabel*>(QStringLiteral("ProductName"));
                QVERIFY(name);
                QCOMPARE(name->text(), QStringLiteral("Corvane "));
                QCOMPARE(name->font().pixelSize(), 60);
                QVERIFY(name->font().bold() && name->font().italic());
            }();
            return static_cast<int>(QDialog::Accepted);
        });
        window->settingsPage()->aboutButton()->click();
    }
    // dialogsShown holds each dialog's objectName, so both entries show that the About button led
    // to an AboutBox each time.
    QCOMPARE(dialogs.dialogsShown,
             (std::vector<QString>{QStringLiteral("AboutBox"), QStringLiteral("AboutBox")}));
    // A box of its own for each opening, owned by the window and gone once closed.
    QCOMPARE(boxes.size(), size_t{2});
    QVERIFY(window->findChildren<AboutBox*>().isEmpty());
}

void ShellTest::enterAndEscCloseTheAboutBox() {
    // A fresh box for each key: Return and Enter accept it through the default OK button, while
    // Escape rejects it.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(box.okButton()->isDefault());
        QTest::keyClick(&box, key);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
    // A plain mouse click on OK closes the box as well.
    AboutBox box;
    box.show();
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    QVERIFY(!box.isVisible());
}

void ShellTest::memoryFiguresAreFormattedAsTheLocaleWritesNumbers() {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // 8589934592 bytes / 1024 = 8388608 KB; the English locale groups the digits with commas, the
    // German one with dots.
    QCOMPARE(AboutBox::PhysicalMemoryText(8589934592ull, english), QStringLiteral("8,388,608 KB"));
    QCOMPARE(AboutBox::PhysicalMemoryText(8589934592ull, german), QStringLiteral("8.388.608 KB"));
    // The separator is written in the "C" locale too, which would leave it out.
    QCOMPARE(AboutBox::PhysicalMemoryText(8589934592ull, QLocale::c()),
             QStringLiteral("8,388,608 KB"));
    // Kilobytes rounded: 1535 bytes are 1.499 KB, 1536 bytes 1.5 KB.
    QCOMPARE(AboutBox::PhysicalMemoryText(1535, english), QStringLiteral("1 KB"));
    QCOMPARE(AboutBox::PhysicalMemoryText(1536, english), QStringLiteral("2 KB"));
    // 999 * 1024 bytes divide evenly into 999 KB, with no rounding.
    QCOMPARE(AboutBox::PhysicalMemoryText(999 * 1024, english), QStringLiteral("999 KB"));
    QCOMPARE(AboutBox::PhysicalMemoryText(0, english), QStringLiteral(" KB"));
    // The load figure is the number and " %", with no locale grouping.
    QCOMPARE(AboutBox::MemoryLoadText(37), QStringLiteral("37 %"));
    QCOMPARE(AboutBox::MemoryLoadText(0), QStringLiteral("0 %"));
}

void ShellTest::theSplashWindowClosesItselfOnce() {
    // The QPointer becomes null once the widget is deleted, which lets the test observe the
    // destruction.
    QPointer<SplashWindow> splash = new SplashWindow;
    // Its time runs from its creation, before it is shown.
    QVERIFY(splash->displayTimer()->isActive());
    QVERIFY(splash->displayTimer()->isSingleShot());
    QCOMPARE(splash->displayTimer()->interval(), 5000);
    QCOMPARE(splash->size(), QSize(492, 308));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);

    splash->show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.data()));
    QTest::mouseClick(splash.data(), Qt::LeftButton, {}, QPoint(200, 150));
    // Flushing deferred deletes here means a deleteLater caused by the click would already have
    // destroyed the splash.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(splash && splash->isVisible());  // a click does nothing

    // The timeout is emitted directly so the test need not wait out the interval; the {} stands
    // for Qt's private-signal argument.
    emit splash->displayTimer()->timeout({});
    QVERIFY(splash && !splash->isVisible());
    // The splash is deleted through a deferred delete, so only this flush makes the pointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!splash);  // destroyed, its timer with it
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
