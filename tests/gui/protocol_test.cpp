// The protocol panes of the job pages: line order, "Save Protocol" and "Print Protocol".

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/jobview.h"
#include "gui/protocoledit.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"
#include "support/jobtest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Runs a converter and returns its standard output; empty when it failed.
QString Convert(const QString& program, const QStringList& arguments) {
    // The process gets one minute to finish. A start failure, a timeout and a nonzero exit code
    // all give a default-constructed, empty string, so callers can test for failure with isEmpty.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pane of "Data Backup" with a heading and three detail lines, as a job writes them.
QStringList WriteHeadingAndDetails(ProtocolEdit* pane) {
    // Each line is a stamp and a message separated by a TAB. The pane shows the last element of
    // the list on top, so the heading ends up at the bottom. The WriteProtocol call then adds a
    // fourth line above them, whose message is empty.
    pane->InsertLines({"stamp\tThe following file(s) could not be deleted - access denied.",
                       "stamp\t/data/one", "stamp\t/data/two with blanks"});
    pane->WriteProtocol(QString());
    // The snapshot is taken before the tests act on the pane, so they can later show that saving
    // or printing left the lines unchanged.
    return pane->lines();
}

}  // namespace

// Each private slot is one test case. QTEST_MAIN runs the slots in the order they are declared,
// and initTestCase runs before all of them.
class ProtocolTest : public QObject {
    Q_OBJECT

private slots:
    // The application keeps running when a test resets or closes its main window, so the later
    // slots still have an event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void linesGoInOnTopAndTheUserMayType();
    void saveProtocolWritesARichTextFile();
    void aFailedOrCancelledSaveChangesNothing();
    void printProtocolPrintsTheWholePaneAsProtocol();
    void aProtocolLineWiderThanThePageIsWrapped();
};

void ProtocolTest::linesGoInOnTopAndTheUserMayType() {
    ProtocolEdit pane(QStringLiteral("RichEdit2"));
    QVERIFY(pane.lines().isEmpty());
    const QStringList lines = WriteHeadingAndDetails(&pane);
    // The count is four: the three inserted lines plus the empty-message line from WriteProtocol.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(QLatin1Char('\t')));  // an empty message keeps its TAB
    // The details come back in reverse order of insertion, one under another.
    QCOMPARE(Messages(lines.mid(1)),
             QStringList({"/data/two with blanks", "/data/one",
                          "The following file(s) could not be deleted - access denied."}));
    // The pane must be editable, or the keyClicks below would not change its text.
    QVERIFY(!pane.isReadOnly());

    // What the user types stays, below lines written later.
    QTextCursor cursor = pane.textCursor();
    // The cursor is moved to the end first, so the typed text joins the bottom line, "access
    // denied." becoming "access denied. typed".
    cursor.movePosition(QTextCursor::End);
    pane.setTextCursor(cursor);
    QTest::keyClicks(&pane, " typed");
    // A later insert must land above the typed text and leave it untouched.
    pane.InsertLines({"stamp\tlater"});
    const QStringList now = pane.lines();
    QCOMPARE(now.first(), QStringLiteral("stamp\tlater"));
    QVERIFY(now.last().endsWith(QStringLiteral("access denied. typed")));
}

void ProtocolTest::saveProtocolWritesARichTextFile() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    TempDir folder;
    // This path is the folder the save dialog is expected to open in, as checked on the request's
    // folder below.
    window->taskPage()->taskFilesTree()->setPath(QString::fromStdString(folder.path()));
    ProtocolEdit* pane = window->backupPage()->protocol();
    const QStringList lines = WriteHeadingAndDetails(pane);
    // Braces and backslashes are special in RTF, and the umlaut and sharp s are outside ASCII, so
    // the writer must escape them.
    pane->WriteProtocol(QStringLiteral("Grüße {braces} \\ backslash"));

    // The chosen name has no suffix, so the save must append the ".rtf" default suffix; the file
    // is looked up under that name.
    const QString chosen = Path(folder, "protocol");  // typed without an extension
    dialogs.saveAnswers.push_back(chosen);
    window->backupPage()->saveProtocolButton()->click();
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    const SaveFileRequest& request = dialogs.saveRequests[0];
    QCOMPARE(request.filter, QStringLiteral("Rich Text Format|*.rtf"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("rtf"));
    QCOMPARE(request.folder, QString::fromStdString(folder.path()));
    QVERIFY(dialogs.messages.empty());

    const QString file = chosen + QStringLiteral(".rtf");
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(ReadBytes(file).startsWith("{\\rtf1"));
    const QString text = Convert(QStringLiteral("unrtf"), {QStringLiteral("--text"), file});
    QVERIFY2(!text.isEmpty(), "unrtf could not read the file");
    // The pane's lines in the pane's order, top first.
    qsizetype at = 0;
    for (const QString& message :
         {QStringLiteral("braces} \\ backslash"), QStringLiteral("/data/two with blanks"),
          QStringLiteral("/data/one"),
          QStringLiteral("The following file(s) could not be deleted - access denied.")}) {
        const qsizetype found = text.indexOf(message, at);
        QVERIFY2(found >= 0, qPrintable(message + QStringLiteral(" missing in:\n") + text));
        at = found;
    }
    // Saving does not alter the pane: without the new top line, the lines equal the snapshot.
    QCOMPARE(pane->lines().mid(1), lines);

    // Saving again replaces the file without a question; an empty pane gives an empty document.
    pane->clear();
    // The dialog returns the same existing file. An empty messages list shows that it was replaced
    // without any prompt.
    dialogs.saveAnswers.push_back(file);
    window->backupPage()->saveProtocolButton()->click();
    QVERIFY(dialogs.messages.empty());
    QVERIFY(ReadBytes(file).startsWith("{\\rtf1"));
    QVERIFY(!ReadBytes(file).contains("backslash"));
    // A failed run gives the null string from Convert, so this fails when unrtf cannot read the
    // emptied document.
    QVERIFY(!Convert(QStringLiteral("unrtf"), {QStringLiteral("--text"), file}).isNull());
}

void ProtocolTest::aFailedOrCancelledSaveChangesNothing() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    TempDir folder;
    // A path below a plain file cannot be created, so the save must fail.
    Put(folder, "plain-file", "a file, not a folder");
    ProtocolEdit* pane = window->transferPage()->protocol();
    const QStringList lines = WriteHeadingAndDetails(pane);

    const QString unwritable = Path(folder, "plain-file") + QStringLiteral("/protocol.rtf");
    dialogs.saveAnswers.push_back(unwritable);
    window->transferPage()->saveProtocolButton()->click();
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QCOMPARE(dialogs.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("Halvorix Corvane"));
    QVERIFY(dialogs.messages[0].text.contains(unwritable));
    // The failure is reported only in the message box; the pane's lines stay as they were.
    QCOMPARE(pane->lines(), lines);

    // An empty answer from the save dialog stands for a cancel.
    dialogs.saveAnswers.push_back(QString());  // cancelled
    window->transferPage()->saveProtocolButton()->click();
    // The dialog was shown a second time, but the message count is still one: a cancel reports no
    // error.
    QCOMPARE(dialogs.saveRequests.size(), size_t{2});
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QCOMPARE(pane->lines(), lines);
}

void ProtocolTest::printProtocolPrintsTheWholePaneAsProtocol() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    TempDir folder;
    ProtocolEdit* pane = window->restorePage()->protocol();
    const QStringList lines = WriteHeadingAndDetails(pane);
    const QString pdf = Path(folder, "protocol.pdf");

    QString title;
    // The callback receives the printer after the page has set it up. It records the document
    // name, sends the output to a PDF file instead of a device, and accepts by returning true.
    dialogs.printAnswers.push_back([&](QPrinter& printer) {
        title = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    window->restorePage()->printProtocolButton()->click();
    QCOMPARE(dialogs.printRequests, 1);
    QCOMPARE(title, QStringLiteral("Protocol"));
    QVERIFY(dialogs.messages.empty());
    // The printer's font joins "f" and "i" into one glyph; pdftotext gives it back as such.
    const QString text = Convert(QStringLiteral("pdftotext"), {"-layout", pdf, "-"})
                             .replace(QChar(0xFB01), QStringLiteral("fi"));
    qsizetype at = 0;
    // The empty-message line is skipped. The others must appear in the pane's order, using the
    // same rising search position as in the save test.
    for (const QString& message : Messages(lines.mid(1))) {
        const qsizetype found = text.indexOf(message, at);
        QVERIFY2(found >= 0, qPrintable(message + QStringLiteral(" missing in:\n") + text));
        at = found;
    }
    QCOMPARE(pane->lines(), lines);

    // Cancelled: no job at all.
    QFile::remove(pdf);
    // The PDF is removed beforehand, so its absence afterwards proves that a callback returning
    // false printed nothing.
    dialogs.printAnswers.push_back([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false;
    });
    window->restorePage()->printProtocolButton()->click();
    QCOMPARE(dialogs.printRequests, 2);
    QVERIFY(!QFileInfo::exists(pdf));
}

void ProtocolTest::aProtocolLineWiderThanThePageIsWrapped() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    TempDir folder;
    ProtocolEdit* pane = window->transferPage()->protocol();
    // Words, then a path far wider than the page with no blank where a line could break, then
    // words again.
    QString deep = QStringLiteral("/data");
    // The path grows by "/folder0" through "/folder29": 10 segments of 8 characters and 20 of 9.
    // With "/data" that is 265 characters without a blank.
    for (int i = 0; i < 30; ++i) deep += QStringLiteral("/folder%1").arg(i);
    const QString message =
        QStringLiteral("Copy failed for the file ") + deep + QStringLiteral(" last-words-XYZ");
    // The message is inserted first and the short line second, so the short line is on top in the
    // pane and printed first.
    pane->InsertLines({ToUtf8(QStringLiteral("stamp\t") + message), "stamp\tshort line"});
    const QString pdf = Path(folder, "protocol.pdf");

    double pageRight = 0;
    dialogs.printAnswers.push_back([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The right edge of the paintable area, in points, is the limit every printed word must
        // stay within.
        pageRight = printer.pageLayout().paintRectPoints().right();
        return true;
    });
    window->transferPage()->printProtocolButton()->click();
    QCOMPARE(dialogs.printRequests, 1);
    QVERIFY(dialogs.messages.empty());

    // Every word stays within the page.
    const QString boxes = Convert(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
    // The bounding-box output of pdftotext gives each word an xMax in points. The loop keeps the
    // largest, and one point of slack allows for rounding.
    const QRegularExpression word(QStringLiteral("xMax=\"([\\d.]+)\""));
    double right = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();)
        right = std::max(right, it.next().captured(1).toDouble());
    // The check right > 0 also fails when no word box was found at all.
    QVERIFY2(right > 0 && right <= pageRight + 1,
             qPrintable(QStringLiteral("%1 > %2").arg(right).arg(pageRight)));
    // Nothing was cut off: the whole line is there, over several printed lines, below the
    // short line above it in the pane.
    QStringList printed;
    for (const QString& line : Convert(QStringLiteral("pdftotext"), {"-layout", pdf, "-"})
                                   .replace(QChar(0xFB01), QStringLiteral("fi"))
                                   .split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) printed << line.trimmed();
    }
    // More than three lines means the short line plus at least three lines for the wrapped
    // message.
    QVERIFY2(printed.size() > 3, qPrintable(printed.join(QLatin1Char('\n'))));
    // The check uses endsWith because the stamp column comes before the message.
    QVERIFY(printed[0].endsWith(QStringLiteral("short line")));
    // Joining the rest and removing every space makes the check independent of where the wrap
    // broke and of layout padding. The check still needs every character of the message, in order.
    const QString joined = printed.mid(1).join(QString()).remove(QLatin1Char(' '));
    QVERIFY2(joined.endsWith(QString(message).remove(QLatin1Char(' '))),
             qPrintable(printed.join(QLatin1Char('\n'))));
}

// The moc include is needed because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(ProtocolTest)
#include "protocol_test.moc"
