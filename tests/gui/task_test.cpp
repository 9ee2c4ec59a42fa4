// The open task in the window: the command-line file, "Save as...", "New" and the task list.

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/schedulepage.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"
#include "tasks/definitionfile.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Gathers the text of every row in row order, so a whole list is checked with one QCOMPARE; an
// empty list gives an empty QStringList.
QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// Puts an entry straight into the document, bypassing the editor widgets, then rebuilds the list
// and the tabs with ShowTaskList and marks the task modified as an edit would; the int option is
// narrowed to one byte, so values outside 0 to 255 wrap.
void AddEntry(MainWindow& window, const char* source, const char* target, int option) {
    window.document().AddEntry({source, target, static_cast<std::uint8_t>(option)});
    window.ShowTaskList();
    window.document().SetModified(true);
}

}  // namespace

class TaskTest : public QObject {
    Q_OBJECT

private slots:
    // Each test starts and drops main windows; without this the application could quit when the
    // last one closes between steps.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void startWithACommandLineFile_data();
    void startWithACommandLineFile();
    void aMissingCommandLinePathIsIgnoredSilently();
    void aMalformedFileKeepsTheTaskConsistent();
    void saveAsWritesTheTaskAndItReadsBackIdentically();
    void saveAsProposesTheOpenFilesPath();
    void saveAsAsksBeforeItReplacesAnotherFile();
    void aCancelledSaveAsChangesNothing();
    void aFailedSaveIsReportedAndTheTaskStaysUnsaved();
    void newOffersToSaveAModifiedTaskAndEmptiesIt();
    void newWithAnEmptyOrSavedTaskAsksNothing();
    void theKindDecidesTheJobTabs();
};

// Each row is a task file's raw bytes with the kind, list lines and tabs expected after starting
// on it. A file is a title line, a kind line, then three lines per entry: source, target, option.
// The rows cover CRLF and LF endings, kind 5 shown as transfer kind 1, and kind -1, which checks
// no kind button yet still words the entry as a transfer.
void TaskTest::startWithACommandLineFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("backupTabs");
    // Two backup entries: option 0 reads "Remove deleted files", option 1 "Keep deleted files",
    // both with the two-way arrow.
    QTest::newRow("backup") << QByteArray("Mirror\r\n0\r\n/data\r\n/mnt/m\r\n0\r\n/pics\r\n/mnt/p\r\n1\r\n")
                            << 0
                            << QStringList{"Remove deleted files /data <-> /mnt/m",
                                           "Keep deleted files /pics <-> /mnt/p"}
                            << true;
    // LF-only endings read the same; the transfer option 2 is expected to read "Move new data", as
    // option 1 does elsewhere.
    QTest::newRow("transfer, LF only") << QByteArray("Carry\n1\n/in\n/out\n2\n") << 1
                                       << QStringList{"Move new data /in --> /out"} << false;
    QTest::newRow("kind 5 counts as transfer")
        << QByteArray("T\r\n5\r\n/in\r\n/out\r\n0\r\n") << 1
        << QStringList{"Copy new data /in --> /out"} << false;
    QTest::newRow("no kind selected") << QByteArray("T\r\n-1\r\n/in\r\n/out\r\n0\r\n") << -1
                                      << QStringList{"Copy new data /in --> /out"} << false;
}

// Starts the window on the written file as a command-line path. A readable file raises no message,
// names itself in the status bar, counts as unmodified and, having entries, locks the kind group.
// The kind picks which options group is enabled and which job tabs show; the schedule tab, the
// schedule button and the backup page's start button stay hidden.
void TaskTest::startWithACommandLineFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    QFETCH(bool, backupTabs);
    TestHome home;
    const QString path = home.file(QStringLiteral("task.cvd"));
    WriteBytes(path, bytes);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, path);

    QVERIFY(dialogs.messages.empty());
    QCOMPARE(Lines(window->taskPage()->taskList()), lines);
    QCOMPARE(window->document().entries().size(), static_cast<size_t>(lines.size()));
    QCOMPARE(window->TaskKind(), kind);
    // With kind -1 neither kind button is checked.
    QCOMPARE(window->taskPage()->kindGroup()->item(0)->isChecked(), kind == 0);
    QCOMPARE(window->taskPage()->kindGroup()->item(1)->isChecked(), kind == 1);
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), path);
    QVERIFY(!window->document().modified());
    QVERIFY(!window->taskPage()->kindGroup()->isEnabled());
    QCOMPARE(window->taskPage()->backupOptions()->isEnabled(), backupTabs);
    QCOMPARE(window->taskPage()->transferOptions()->isEnabled(), !backupTabs);
    QCOMPARE(window->isPageVisible(window->backupPage()), backupTabs);
    QCOMPARE(window->isPageVisible(window->restorePage()), backupTabs);
    QCOMPARE(window->isPageVisible(window->transferPage()), !backupTabs);
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
    QVERIFY(window->backupPage()->startButton()->isHidden());
    // The backup and restore pages give their delete groups the same title.
    QCOMPARE(window->backupPage()->deleteGroup()->title(), QStringLiteral("Files to be deleted"));
    QCOMPARE(window->restorePage()->deleteGroup()->title(), QStringLiteral("Files to be deleted"));
}

// A path to nothing and a path to a folder both start a blank task: no message, no entries, no
// file in the status bar, and the kind still free to choose. One ScriptedDialogs serves both
// windows, so a box from either would fail the check.
void TaskTest::aMissingCommandLinePathIsIgnoredSilently() {
    TestHome home;
    ScriptedDialogs dialogs;
    for (const QString& path : {home.file(QStringLiteral("none.cvd")), home.path()}) {
        auto window = StartMainWindow(dialogs, path);
        QVERIFY(dialogs.messages.empty());
        QVERIFY(window->document().entries().empty());
        QCOMPARE(window->taskPage()->taskList()->count(), 0);
        QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());
        QVERIFY(window->taskPage()->kindGroup()->isEnabled());
    }
}

void TaskTest::aMalformedFileKeepsTheTaskConsistent() {
    TestHome home;
    // The file has six lines: title, kind, the entry /a, /b, 0, and an empty sixth line after
    // which the file stops.
    const QString path = home.file(QStringLiteral("broken.cvd"));
    // An empty line after the last entry starts an entry whose option line is missing.
    WriteBytes(path, "Broken\r\n0\r\n/a\r\n/b\r\n0\r\n\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, path);

    // Exactly one critical box, with the path and the number of the file's last line.
    QCOMPARE(dialogs.messages.size(), size_t{1});
    const MessageRequest& box = dialogs.messages[0];
    QCOMPARE(box.title, QStringLiteral("Halvorix Corvane"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    // The file ends inside an entry: its last line is named, not one past its end.
    QVERIFY2(box.text.contains(QStringLiteral(": line 6: the file ends inside an entry")),
             qPrintable(box.text));
    // Every list line has its entry; the whole entries read before the error stay.
    QCOMPARE(Lines(window->taskPage()->taskList()),
             QStringList{QStringLiteral("Remove deleted files /a <-> /b")});
    QCOMPARE(window->document().entries().size(), size_t{1});
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Broken"));
    // It is not taken for the file, which saving it would cut short.
    QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());
    // The partly read task stays modified, so "New" offers to save it first instead of dropping it
    // silently.
    QVERIFY(window->document().modified());

    // Loading a good file after it works as usual.
    const QString good = home.file(QStringLiteral("good.cvd"));
    // A title and a kind with no entries make a whole file; loading it clears the entry kept from
    // the broken file and sets the kind to transfer.
    WriteBytes(good, "Good\r\n1\r\n");
    QVERIFY(window->OpenTaskFile(good));
    QVERIFY(window->document().entries().empty());
    QCOMPARE(window->taskPage()->taskList()->count(), 0);
    QCOMPARE(window->TaskKind(), 1);

    // Given an error string, OpenTaskFile returns false and writes the reason there with the
    // file's name instead of showing a box; the failed load empties the title yet leaves the kind
    // at 1 from the last good file.
    QString error;
    QVERIFY(!window->OpenTaskFile(home.file(QStringLiteral("gone.cvd")), &error));
    QVERIFY(error.contains(QStringLiteral("gone.cvd")));
    QCOMPARE(dialogs.messages.size(), size_t{1});  // handed back, not shown
    QVERIFY(window->taskPage()->titleEdit()->text().isEmpty());
    QCOMPARE(window->TaskKind(), 1);
}

// Save as on a fresh window: the scripted answer lacks a suffix, so the file lands at the answer
// plus ".cvd". The request opens at the program folder with no name proposed, as the task has no
// file yet. After saving, the task is unmodified, the schedule button shows and the task files
// tree moves to the folder saved into.
void TaskTest::saveAsWritesTheTaskAndItReadsBackIdentically() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // The accented title checks that the title is written as UTF-8 bytes.
    window->taskPage()->titleEdit()->setText(QStringLiteral("Nightly \u00e9t\u00e9"));
    AddEntry(*window, "/home/u/Data", "/mnt/e/Data", 0);
    // The same folders twice with options 0 and 1: both are kept and both are written.
    AddEntry(*window, "/home/u/Data", "/mnt/e/Data", 1);
    const QString target = home.file(QStringLiteral("saved/nightly"));
    // The target folder has to exist first; a save into a missing folder fails, as the failed-save
    // test shows.
    QDir().mkpath(home.file(QStringLiteral("saved")));
    dialogs.saveAnswers.push_back(target);

    window->taskPage()->saveTaskButton()->click();

    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    const SaveFileRequest& request = dialogs.saveRequests[0];
    QCOMPARE(request.title, QStringLiteral("Save Data Mirror Definition"));
    QCOMPARE(request.filter, QStringLiteral("Corvane Definition|*.cvd"));
    QCOMPARE(request.defaultSuffix, QStringLiteral("cvd"));
    QCOMPARE(request.folder, home.programFolder());  // the folder of the task files tree
    QVERIFY(request.fileName.isEmpty());

    const QString saved = target + QStringLiteral(".cvd");
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), saved);
    QVERIFY(!window->document().modified());
    QVERIFY(!window->taskPage()->scheduleButton()->isHidden());
    QCOMPARE(window->taskPage()->taskFilesTree()->path(), home.file(QStringLiteral("saved")));
    QCOMPARE(ReadBytes(saved),
             QByteArray("Nightly \xC3\xA9t\xC3\xA9\r\n0\r\n/home/u/Data\r\n/mnt/e/Data\r\n0\r\n"
                        "/home/u/Data\r\n/mnt/e/Data\r\n1\r\n"));

    // A second window started on the saved file must read back an equal Task and show the same
    // lines, so writing and reading agree on the format.
    const tasks::Task written = window->currentTask();
    auto other = StartMainWindow(dialogs, saved);
    QCOMPARE(other->currentTask(), written);
    QCOMPARE(Lines(other->taskPage()->taskList()), Lines(window->taskPage()->taskList()));
}

// With a task opened from a file, Save as proposes that file's full path, and saving over the
// task's own file asks nothing and writes the entry-less task back unchanged.
void TaskTest::saveAsProposesTheOpenFilesPath() {
    TestHome home;
    const QString path = home.file(QStringLiteral("open.cvd"));
    WriteBytes(path, "Open\r\n0\r\n");
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs, path);
    dialogs.saveAnswers.push_back(path);
    QVERIFY(window->onSaveTaskAs());
    QCOMPARE(dialogs.saveRequests.at(0).fileName, path);
    QCOMPARE(ReadBytes(path), QByteArray("Open\r\n0\r\n"));  // an empty task is two lines
}

// Saving over a file that is not the task's own asks first, with No as the default button. Two
// answers get No: the full name and the name without ".cvd", which is checked the same way. Yes
// then overwrites it and makes it the task's file, after which saving to it again asks nothing, so
// the box count stays at three.
void TaskTest::saveAsAsksBeforeItReplacesAnotherFile() {
    TestHome home;
    ScriptedDialogs dialogs;
    const QString other = home.file(QStringLiteral("other.cvd"));
    WriteBytes(other, "Other\r\n1\r\n");
    auto window = StartMainWindow(dialogs);
    AddEntry(*window, "/a", "/b", 0);

    // "No" keeps the other file and the task unsaved; the name without its suffix counts too.
    dialogs.saveAnswers = {other, home.file(QStringLiteral("other"))};
    dialogs.messageAnswers = {QMessageBox::No, QMessageBox::No};
    QVERIFY(!window->onSaveTaskAs());
    QVERIFY(!window->onSaveTaskAs());
    QCOMPARE(dialogs.messages.size(), size_t{2});
    QVERIFY(dialogs.messages[0].text.contains(other));
    QCOMPARE(dialogs.messages[0].defaultButton, QMessageBox::No);
    QCOMPARE(ReadBytes(other), QByteArray("Other\r\n1\r\n"));
    QVERIFY(window->document().modified());
    QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());

    dialogs.saveAnswers = {other};
    dialogs.messageAnswers = {QMessageBox::Yes};
    QVERIFY(window->onSaveTaskAs());
    // The title was never set, so the written file opens with an empty line before the kind 0 and
    // the first entry's source.
    QVERIFY(ReadBytes(other).startsWith("\r\n0\r\n/a\r\n"));
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), other);

    // The task's own file is saved again without a question.
    AddEntry(*window, "/c", "/d", 0);
    dialogs.saveAnswers = {other};
    QVERIFY(window->onSaveTaskAs());
    QCOMPARE(dialogs.messages.size(), size_t{3});
    QVERIFY(ReadBytes(other).contains("/c\r\n/d\r\n"));
}

// No save answer is queued, so the save dialog comes back cancelled: onSaveTaskAs returns false,
// the task stays modified with no file and no schedule button, and nothing is written to the
// program folder the dialog opens at.
void TaskTest::aCancelledSaveAsChangesNothing() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    AddEntry(*window, "/a", "/b", 0);
    QVERIFY(!window->onSaveTaskAs());
    QVERIFY(window->document().modified());
    QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
    QCOMPARE(QDir(home.programFolder()).entryList({QStringLiteral("*.cvd")}).size(), 0);
}

// A path inside folders that do not exist makes the write fail: one box naming the file, and the
// task keeps its unsaved state, no file name and no schedule button.
void TaskTest::aFailedSaveIsReportedAndTheTaskStaysUnsaved() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    AddEntry(*window, "/a", "/b", 0);
    dialogs.saveAnswers.push_back(home.file(QStringLiteral("no/such/folder/t.cvd")));
    QVERIFY(!window->onSaveTaskAs());
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QCOMPARE(dialogs.messages[0].title, QStringLiteral("Halvorix Corvane"));
    QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("t.cvd")));
    QVERIFY(window->document().modified());
    QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
}

// Sets up a modified transfer task with Move chosen, a title, an entry, a file path and the
// schedule button shown, so that the reset of each one can be seen.
void TaskTest::newOffersToSaveAModifiedTaskAndEmptiesIt() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->taskPage()->kindGroup()->setItemIndex(1);
    window->taskPage()->transferOptions()->setItemIndex(1);
    window->taskPage()->titleEdit()->setText(QStringLiteral("Old"));
    AddEntry(*window, "/a", "/b", 1);
    window->document().SetPath("/x/old.cvd");
    window->taskPage()->scheduleButton()->show();

    // Asked whether to save first: Cancel, or a cancelled save dialog, keeps the task and
    // stops "New".
    dialogs.messageAnswers = {QMessageBox::Cancel, QMessageBox::Save};
    // The second question gets Save, but no save answer is queued, so the save dialog is cancelled
    // and New stops just as with Cancel; one save request is made in all.
    window->taskPage()->newTaskButton()->click();
    window->taskPage()->newTaskButton()->click();
    QCOMPARE(dialogs.messages.size(), size_t{2});
    QCOMPARE(dialogs.messages[0].buttons,
             QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    QCOMPARE(window->document().entries().size(), size_t{1});
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Old"));
    QVERIFY(window->document().modified());
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), QStringLiteral("/x/old.cvd"));

    // Discard drops the task without a save dialog and resets it: no entries or title, kind 0 with
    // both option groups back at 0 and the kind free, unmodified, no file, and the schedule button
    // and the schedule and transfer tabs hidden.
    dialogs.messageAnswers = {QMessageBox::Discard};
    window->taskPage()->newTaskButton()->click();
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    QVERIFY(window->document().entries().empty());
    QCOMPARE(window->taskPage()->taskList()->count(), 0);
    QVERIFY(window->taskPage()->titleEdit()->text().isEmpty());
    QCOMPARE(window->TaskKind(), 0);
    QCOMPARE(window->taskPage()->backupOptions()->itemIndex(), 0);
    QCOMPARE(window->taskPage()->transferOptions()->itemIndex(), 0);
    QVERIFY(window->taskPage()->kindGroup()->isEnabled());
    QVERIFY(!window->document().modified());
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
    QVERIFY(window->statusBar1()->panelText(StatusField::TaskFile).isEmpty());
    QVERIFY(!window->isPageVisible(window->schedulePage()));
    QVERIFY(!window->isPageVisible(window->transferPage()));

    // With a schedule the tab stays.
    window->schedulePage()->scheduleList()->addItem(QStringLiteral("/x/old.cvd"));
    window->setPageVisible(window->schedulePage(), true);
    // The task is unmodified after Discard, so onNewTask asks nothing here; a line in the schedule
    // list keeps the schedule tab shown.
    window->onNewTask();
    QVERIFY(window->isPageVisible(window->schedulePage()));
}

// Start-up leaves even the empty task modified, yet New asks nothing for it; a task with an entry
// asks nothing either once it is marked unmodified, as after a save.
void TaskTest::newWithAnEmptyOrSavedTaskAsksNothing() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QVERIFY(window->document().modified());  // the start-up's kind change marks even the empty task
    window->onNewTask();
    AddEntry(*window, "/a", "/b", 0);
    window->document().SetModified(false);
    window->onNewTask();
    QVERIFY(dialogs.saveRequests.empty());
    QVERIFY(dialogs.messages.empty());
}

// Clicking transfer on a fresh task sets kind 1, marks it modified and swaps which options group
// is enabled, yet the transfer tab waits for an entry. An entry locks the kind and shows the
// transfer tab, and clearing the entries then rebuilding with ShowTaskList frees the kind and
// hides the tab again.
void TaskTest::theKindDecidesTheJobTabs() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    RadioGroup* kind = window->taskPage()->kindGroup();
    kind->item(1)->click();
    QCOMPARE(window->TaskKind(), 1);
    QVERIFY(window->document().modified());
    QVERIFY(!window->taskPage()->backupOptions()->isEnabled());
    QVERIFY(window->taskPage()->transferOptions()->isEnabled());
    QVERIFY(!window->isPageVisible(window->transferPage()));  // no entries yet

    AddEntry(*window, "/in", "/out", 0);
    QVERIFY(!kind->isEnabled());
    QVERIFY(window->isPageVisible(window->transferPage()));
    QVERIFY(!window->isPageVisible(window->backupPage()));
    QCOMPARE(Lines(window->taskPage()->taskList()),
             QStringList{QStringLiteral("Copy new data /in --> /out")});

    window->document().ClearEntries();
    window->ShowTaskList();
    QVERIFY(kind->isEnabled());
    QVERIFY(!window->isPageVisible(window->transferPage()));
}

QTEST_MAIN(TaskTest)
#include "task_test.moc"
