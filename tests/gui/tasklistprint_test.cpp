// The task list printout: composed in the Schedule page's protocol pane, printed one inch from
// the paper's edges, read back from a PDF.

#include <QApplication>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "gui/protocolpane.h"
#include "gui/schedulepage.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Runs an external tool and returns its standard output. It returns an empty string when the tool
// cannot finish within 60 seconds or exits with an error, so a missing tool shows up as a failed
// comparison.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The printed lines, top to bottom, without blank ones.
QStringList PdfLines(const QString& pdf) {
    QStringList lines;
    // -layout keeps each printed line on one text line in page order, and "-" sends the text to
    // standard output.
    for (const QString& line :
         RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
             .split(QLatin1Char('\n'))) {
        // NFKC undoes the ligatures of the printed font ("fi").
        const QString trimmed =
            line.normalized(QString::NormalizationForm_KC).trimmed().remove(QLatin1Char('\f'));
        // Blank lines, including one left holding only the form feed between pages, are dropped,
        // so a page break never adds a line.
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    return lines;
}

// Answers the print dialog by printing into a PDF file.
std::function<bool(QPrinter&)> PrintTo(const QString& pdf, QString* jobTitle = nullptr) {
    // Switches the printer to PDF output into the given file and passes back its document name,
    // set before the dialog, as the job title; returning true accepts the dialog.
    return [pdf, jobTitle](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (jobTitle) *jobTitle = printer.docName();
        return true;
    };
}

// A printed protocol line: a time stamp, then the text.
void VerifyLine(const QString& printed, const QString& text) {
    QVERIFY2(printed.endsWith(text), qPrintable(printed + QStringLiteral(" / ") + text));
    // Whatever stands before the text is the stamp, and it must begin and end with a digit. A
    // stamp like "12:30:05" passes, while an empty stamp or a stray piece of the text fails.
    const QString stamp = printed.left(printed.size() - text.size()).trimmed();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d.*\\d$")).match(stamp).hasMatch(),
             qPrintable(printed));
}

QString WriteTask(const TestHome& home, const QString& name, int entries) {
    QByteArray bytes = "Pictures\r\n0\r\n";
    // Entry i gets the paths "/data/set i" and "/mnt/backup/set i" and the option i % 2, so the
    // options alternate 1, 0, 1 and so on.
    for (int i = 1; i <= entries; ++i)
        bytes += QStringLiteral("/data/set %1\r\n/mnt/backup/set %1\r\n%2\r\n")
                     .arg(i)
                     .arg(i % 2)
                     .toUtf8();
    const QString path = home.file(name);
    WriteBytes(path, bytes);
    return path;
}

}  // namespace

class TaskListPrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void theListPrintsBottomUpUnderItsTitle();
    void aNewTaskPrintsAnEmptyFileLineAndTheTitle();
    void theTextStartsOneInchFromTheEdges();
    void aLongListGoesOnToMorePages();
    void aLineWiderThanThePageIsWrapped();
    void cancellingLeavesTheProtocolPaneAlone();
};

void TaskListPrintTest::theListPrintsBottomUpUnderItsTitle() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, WriteTask(home, QStringLiteral("pictures.cvd"), 3));
    // The Schedule page's protocol gets an earlier line, to show the printout does not print into
    // it.
    QTextEdit* buffer = window->schedulePage()->protocol();
    WriteProtocol(buffer, QStringLiteral("An earlier scheduled pass"));
    const QListWidget* list = window->taskPage()->taskList();
    QCOMPARE(list->count(), 3);

    const QString pdf = home.file(QStringLiteral("out.pdf"));
    QString jobTitle;
    dialogs.printAnswers.push_back(PrintTo(pdf, &jobTitle));
    window->taskPage()->printButton()->click();
    // Exactly one print dialog was asked for, and the job title read from the printer is the fixed
    // heading.
    QCOMPARE(dialogs.printRequests, 1);
    QCOMPARE(jobTitle, QStringLiteral("Corvane - Backup directories"));

    const QStringList printed = PdfLines(pdf);
    // Three list lines, the file's path and the title make five printed lines, each with its own
    // stamp.
    QCOMPARE(printed.size(), 5);
    // Every line went in on top: the last list line comes first, the title last.
    VerifyLine(printed[0], list->item(2)->text());
    VerifyLine(printed[1], list->item(1)->text());
    VerifyLine(printed[2], list->item(0)->text());
    VerifyLine(printed[3], home.file(QStringLiteral("pictures.cvd")));
    VerifyLine(printed[4], QStringLiteral("Corvane - Backup directories"));
    // The printout has a document of its own: the Schedule page's protocol keeps its lines.
    QCOMPARE(buffer->toPlainText().count(QLatin1Char('\n')), 0);
    QVERIFY(buffer->toPlainText().endsWith(QStringLiteral("An earlier scheduled pass")));
    // No page number or anything else was added.
    QVERIFY(!PdfLines(pdf).join(QLatin1Char('\n')).contains(QStringLiteral("earlier")));
}

void TaskListPrintTest::aNewTaskPrintsAnEmptyFileLineAndTheTitle() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    const QString pdf = home.file(QStringLiteral("out.pdf"));
    dialogs.printAnswers.push_back(PrintTo(pdf));
    window->taskPage()->printButton()->click();

    const QStringList printed = PdfLines(pdf);
    QCOMPARE(printed.size(), 2);
    // A new task has no file, so its file line is the time stamp alone, which VerifyLine accepts
    // with an empty text.
    VerifyLine(printed[0], QString());  // the time stamp alone
    VerifyLine(printed[1], QStringLiteral("Corvane - Backup directories"));
}

void TaskListPrintTest::theTextStartsOneInchFromTheEdges() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, WriteTask(home, QStringLiteral("t.cvd"), 1));
    const QString pdf = home.file(QStringLiteral("out.pdf"));
    dialogs.printAnswers.push_back(PrintTo(pdf));
    window->taskPage()->printButton()->click();

    // Word boxes in points from the paper's top left corner.
    const QString boxes =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\""));
    // The bounds start far out so the first word found sets them.
    double left = 1e9;
    double top = 1e9;
    double bottom = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        left = std::min(left, match.captured(1).toDouble());
        top = std::min(top, match.captured(2).toDouble());
        bottom = std::max(bottom, match.captured(3).toDouble());
    }
    // One inch is 72 points; the leftmost word must start there, with under two points of slack.
    QVERIFY2(left >= 72 && left < 74, qPrintable(QString::number(left)));
    // The first line's glyphs sit a little below the rectangle's top edge.
    QVERIFY2(top >= 72 && top < 80, qPrintable(QString::number(top)));
    QVERIFY(bottom > top);
}

void TaskListPrintTest::aLongListGoesOnToMorePages() {
    TestHome home;
    ScriptedDialogs dialogs;
    // 150 entries are more than one page holds, so the printout must go on to a second page.
    auto window = StartMainWindow(dialogs, WriteTask(home, QStringLiteral("long.cvd"), 150));
    const QString pdf = home.file(QStringLiteral("out.pdf"));
    dialogs.printAnswers.push_back(PrintTo(pdf));
    window->taskPage()->printButton()->click();

    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    QVERIFY(pages.hasMatch());
    QVERIFY2(pages.captured(1).toInt() >= 2, qPrintable(info));
    // Every line once, in order, none cut at a page's end.
    const QStringList printed = PdfLines(pdf);
    // 150 list lines, plus the file line and the title.
    QCOMPARE(printed.size(), 152);
    const QListWidget* list = window->taskPage()->taskList();
    for (int i = 0; i < 150; ++i) VerifyLine(printed[i], list->item(149 - i)->text());
    VerifyLine(printed[151], QStringLiteral("Corvane - Backup directories"));
}

void TaskListPrintTest::aLineWiderThanThePageIsWrapped() {
    TestHome home;
    ScriptedDialogs dialogs;
    // A path far wider than the page, with no blank where a line could break.
    QString deep = QStringLiteral("/data");
    // Thirty "/folderN" parts make one word with no blank, far wider than a page.
    for (int i = 0; i < 30; ++i) deep += QStringLiteral("/folder%1").arg(i);
    const QString path = home.file(QStringLiteral("deep.cvd"));
    WriteBytes(path, "Deep\r\n0\r\n" + deep.toUtf8() + "\r\n/mnt/backup/last-words-XYZ\r\n0\r\n");
    auto window = StartMainWindow(dialogs, path);
    const QString pdf = home.file(QStringLiteral("out.pdf"));
    dialogs.printAnswers.push_back(PrintTo(pdf));
    window->taskPage()->printButton()->click();

    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x"))
                          .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    QVERIFY(size.hasMatch());
    // The page width in points less one inch is where the right margin begins.
    const double rightMargin = size.captured(1).toDouble() - 72;
    const QString boxes =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral("xMax=\"([\\d.]+)\""));
    double right = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext();)
        right = std::max(right, it.next().captured(1).toDouble());
    // No word may end more than one point past that margin, and right > 0 shows that at least one
    // word box was found.
    QVERIFY2(right > 0 && right <= rightMargin + 1,
             qPrintable(QStringLiteral("%1 > %2").arg(right).arg(rightMargin)));
    // Nothing was cut off: the whole line is there, over several printed lines.
    const QStringList printed = PdfLines(pdf);
    QVERIFY(printed.size() > 3);
    // Blanks are stripped from both sides before comparing, because wrapping may add or drop them;
    // the joined printed text must still contain the whole list line.
    QVERIFY2(
        printed.join(QString())
            .remove(QLatin1Char(' '))
            .contains(
                QString(window->taskPage()->taskList()->item(0)->text()).remove(QLatin1Char(' '))),
        qPrintable(printed.join(QLatin1Char('\n'))));
}

void TaskListPrintTest::cancellingLeavesTheProtocolPaneAlone() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, WriteTask(home, QStringLiteral("t.cvd"), 2));
    QTextEdit* buffer = window->schedulePage()->protocol();
    WriteProtocol(buffer, QStringLiteral("Scheduled pass ended"));
    const QString before = buffer->toPlainText();
    // The print answer returns false, as a cancelled dialog would, and the protocol pane must keep
    // exactly its text.
    dialogs.printAnswers.push_back([](QPrinter&) { return false; });
    window->taskPage()->printButton()->click();
    QCOMPARE(dialogs.printRequests, 1);
    QCOMPARE(buffer->toPlainText(), before);
}

QTEST_MAIN(TaskListPrintTest)
#include "tasklistprint_test.moc"
