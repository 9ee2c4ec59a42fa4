// The task files browser: the definition files of the chosen folder, opened with a click and
// renamed in place.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/convert.h"
#include "gui/listbox.h"
#include "gui/protocoledit.h"
#include "gui/protocolpane.h"
#include "gui/schedulepage.h"
#include "gui/taskfilesbrowser.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Drives the main window through its task files browser. Each test writes definition files into a
// temporary home and points the settings at their folder. It then starts the window against
// scripted dialogs, which record save requests and messages and answer from queued replies. A file
// is opened by a real click through ClickFile, or by selectFile followed by onTaskFileClicked.
// Checks cover the task page, the job pages, the status bar and the bytes on disk, with
// FillJobPages planting a previous job's leftovers so a test can see which of them an opened file
// clears.
const QByteArray kPictures = "Pictures\r\n0\r\n/data/pictures\r\n/mnt/backup/pictures\r\n0\r\n";
// Both fixtures are a title line, a number line, then one entry of source, target and option. The
// tests show kPictures opening as a backup task on the Backup page and kLetters as a transfer task
// on the Transfer page.
const QByteArray kLetters = "Letters\r\n1\r\n/data/letters\r\n/mnt/usb/letters\r\n1\r\n";

// A home whose settings keep `folder` as the folder of the task files.
void KeepTaskFolder(const TestHome& home, const QString& folder) {
    // The window reads the folder from this file when it starts, so this must run before
    // StartMainWindow; the key and CRLF line ends match the line the next-start check searches
    // for.
    WriteBytes(home.settingsFile(),
               "[Directories]\r\nData Mirror Definition Files=" + folder.toUtf8() + "\r\n");
}

QStringList Lines(const QListWidget* list) {
    // Collects the text of every row in row order, so a whole list can be compared with one
    // QCOMPARE.
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

void Fill(ListBox* box, const char* line) {
    // Replaces the box's content with a single line; the checks later expect a count of 1 for such
    // a box when nothing opened, and 0 once a file clears it.
    box->lines()->setContent(std::make_unique<ListContent>(std::vector<std::string>{line}));
}

// What a previous job left on the job pages and in the status bar.
void FillJobPages(MainWindow& window) {
    // Both backup-style pages get the same leftovers: one line in each list, the delete group's
    // title changed from its default, and a protocol line. The click test later expects the title
    // back as "Files to be deleted".
    for (BackupPage* page : {window.backupPage(), window.restorePage()}) {
        Fill(page->copyList(), "/a -> /b");
        Fill(page->replaceList(), "/c -> /d");
        Fill(page->deleteList(), "/e");
        page->deleteGroup()->setTitle(QStringLiteral("Folders to be deleted"));
        page->protocol()->WriteProtocol(QStringLiteral("Backup completed"));
    }
    Fill(window.transferPage()->copyList(), "/f -> /g");
    Fill(window.transferPage()->moveList(), "/h -> /i");
    window.transferPage()->protocol()->WriteProtocol(QStringLiteral("Transfer completed"));
    // Every job status panel gets the same text, which the checks later expect emptied by an
    // opened file or, when nothing opened, still "figure".
    for (StatusField panel : kJobStatusFields)
        window.statusBar1()->setPanelText(panel, QStringLiteral("figure"));
}

void ClickFile(MainWindow& window, const QString& name) {
    DefinitionFileList* list = window.taskPage()->taskFilesList();
    // The row is looked up by name in the list's own order; -1, a name not listed, fails the test
    // with the name as its message and returns at once.
    const int row = static_cast<int>(list->fileNames().indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name));
    // A real mouse click needs the row's on-screen rectangle, so the window must be shown and
    // exposed first; an invalid rectangle means the row is not laid out.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QVERIFY(rect.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class TaskFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Keeps the application running when a test's window closes or is destroyed, so the later test
    // functions still run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void onlyDefinitionFilesAreAdmitted();
    void theStoredFolderListsItsTaskFilesByName();
    void aClickOpensTheFileAndClearsTheJobPages();
    void aChangedTaskIsOfferedForSavingFirst();
    void aCollectedJobIsStoppedWhenAFileOpens();
    void aClickWithoutASelectedFileChangesNothing();
    void aDamagedFileOpensAsAChangedTaskWithoutFile();
    void aFileIsRenamedInPlace();
    void aRenameThatFailsKeepsTheFile();
};

// Checks the filter case by case: a file is admitted only with the exact lower-case ".cvd" ending,
// so "a.b.cvd" passes but "TASK.CVD", "task.cvd.bak" and a trailing blank do not, while a
// directory is admitted whatever its name.
void TaskFilesTest::onlyDefinitionFilesAreAdmitted() {
    TempDir dir;
    const QString folder = FromUtf8(dir.path());
    QDir(folder).mkdir(QStringLiteral("folder"));
    const struct {
        const char* name;
        bool admitted;
    } cases[] = {
        {"task.cvd", true},  {"a.b.cvd", true},       {"TASK.CVD", false},
        {"task.Cvd", false}, {"task.cvd.bak", false}, {"cvd", false},
        {"taskcvd", false},  {"task.cvd ", false},    {"folder", true},
    };
    for (const auto& c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        // The directory made above is skipped; every other name becomes a one-byte file, so
        // IsListed sees a real file.
        if (!QFileInfo(path).isDir()) WriteBytes(path, "x");
        QCOMPARE(DefinitionFileList::IsListed(QFileInfo(path)), c.admitted);
    }
}

void TaskFilesTest::theStoredFolderListsItsTaskFilesByName() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    // The names mix case, numbers, wrong endings, a hidden file and a backup copy, all with the
    // same valid content, so only the name decides what is listed.
    for (const char* name : {"b.cvd", "task 10.cvd", "a.cvd", "task 2.cvd", "C.CVD", "x.Cvd",
                             "notes.txt", ".hidden.cvd", "a.cvd.bak", "Zed.cvd"})
        WriteBytes(folder + QLatin1Char('/') + QLatin1String(name), kPictures);
    // A directory with the .cvd ending is made; although IsListed admits directories, fileNames
    // below does not contain it.
    QDir(folder).mkdir(QStringLiteral("sub.cvd"));
    // A symbolic link to a.cvd is added; the expected list keeps link.cvd as a file of its own.
    QVERIFY(QFile::link(folder + QStringLiteral("/a.cvd"), folder + QStringLiteral("/link.cvd")));
    KeepTaskFolder(home, folder);

    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    QCOMPARE(window->taskPage()->taskFilesTree()->path(), folder);
    // The order ignores case and compares numbers by value: "task 2" comes before "task 10", and
    // "Zed" comes last. Upper-case and mixed-case endings, the hidden file, notes.txt, the .bak
    // copy and the directory are all left out.
    QCOMPARE(window->taskPage()->taskFilesList()->fileNames(),
             (QStringList{"a.cvd", "b.cvd", "link.cvd", "task 2.cvd", "task 10.cvd", "Zed.cvd"}));

    // Another folder chosen in the tree is listed, and kept for the next start.
    const QString other = home.file(QStringLiteral("more tasks"));
    WriteBytes(other + QStringLiteral("/one.cvd"), kLetters);
    // Setting the tree's path refreshes the file list at once, with no click in the list.
    window->taskPage()->taskFilesTree()->setPath(other);
    QCOMPARE(window->taskPage()->taskFilesList()->fileNames(), QStringList{"one.cvd"});
    window.reset();
    // The folder is read from the settings file only after the window is gone, when the newly
    // chosen folder must already be stored there.
    QVERIFY(ReadBytes(home.settingsFile())
                .contains("Data Mirror Definition Files=" + other.toUtf8() + "\r\n"));
}

void TaskFilesTest::aClickOpensTheFileAndClearsTheJobPages() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    WriteBytes(folder + QStringLiteral("/pictures.cvd"), kPictures);
    WriteBytes(folder + QStringLiteral("/letters.cvd"), kLetters);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    // ClickFile needs real geometry, so the window is shown and exposed before the click.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    FillJobPages(*window);
    // The Schedule page's protocol gets a line too, to show it is not among the panes an opened
    // file clears.
    WriteProtocol(window->schedulePage()->protocol(), QStringLiteral("Scheduled pass"));
    // The start button is made visible so the check below can see that opening a file hides it
    // again.
    window->backupPage()->startButton()->show();

    ClickFile(*window, QStringLiteral("pictures.cvd"));
    // The window's task is still empty here, so no save prompt comes before the file opens.
    QVERIFY(dialogs.saveRequests.empty());  // an empty task is never offered for saving
    QCOMPARE(Lines(window->taskPage()->taskList()),
             QStringList{"Remove deleted files /data/pictures <-> /mnt/backup/pictures"});
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile),
             folder + QStringLiteral("/pictures.cvd"));
    QVERIFY(!window->document().modified());
    // pictures.cvd holds a backup task, so the Backup page becomes the visible job page.
    QVERIFY(window->isPageVisible(window->backupPage()));
    for (BackupPage* page : {window->backupPage(), window->restorePage()}) {
        QCOMPARE(page->copyList()->count(), 0);
        QCOMPARE(page->replaceList()->count(), 0);
        QCOMPARE(page->deleteList()->count(), 0);
        QVERIFY(page->protocol()->document()->isEmpty());
        QCOMPARE(page->deleteGroup()->title(), QStringLiteral("Files to be deleted"));
        QVERIFY(page->startButton()->isHidden());
    }
    QCOMPARE(window->transferPage()->copyList()->count(), 0);
    QCOMPARE(window->transferPage()->moveList()->count(), 0);
    QVERIFY(window->transferPage()->protocol()->document()->isEmpty());
    for (StatusField panel : kJobStatusFields)
        QCOMPARE(window->statusBar1()->panelText(panel), QString());
    // The Schedule page's protocol is no job pane: it keeps its lines.
    QVERIFY(window->schedulePage()->protocol()->toPlainText().endsWith(
        QStringLiteral("\tScheduled pass")));
    // An unchanged task read from a file shows the schedule button; the damaged-file test sees it
    // hidden.
    QVERIFY(!window->taskPage()->scheduleButton()->isHidden());

    // A second click switches the kind of task: the Transfer page is shown and the Backup page
    // hidden.
    ClickFile(*window, QStringLiteral("letters.cvd"));
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Letters"));
    QCOMPARE(Lines(window->taskPage()->taskList()),
             QStringList{"Move new data /data/letters --> /mnt/usb/letters"});
    QVERIFY(window->isPageVisible(window->transferPage()));
    QVERIFY(!window->isPageVisible(window->backupPage()));
}

void TaskFilesTest::aChangedTaskIsOfferedForSavingFirst() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    const QString pictures = folder + QStringLiteral("/pictures.cvd");
    WriteBytes(pictures, kPictures);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    DefinitionFileList* list = window->taskPage()->taskFilesList();
    // selectFile followed by onTaskFileClicked reaches the same handler as a click, without
    // showing the window.
    QVERIFY(list->selectFile(QStringLiteral("pictures.cvd")));
    window->onTaskFileClicked();
    QVERIFY(dialogs.saveRequests.empty());

    // A changed task, the same file clicked again: the user is asked first. Cancel, or a
    // cancelled "Save as...", keeps the changed task and opens nothing.
    window->taskPage()->titleEdit()->setText(QStringLiteral("Changed"));
    // The modified flag is set directly, so the prompt does not depend on how the title edit
    // reports a change.
    window->document().SetModified(true);
    // Answers are used in order, one per prompt. The first call gets Cancel and opens nothing; the
    // second gets Save, which opens the save dialog once, offering the current file's path. With
    // no save answer queued, that dialog counts as cancelled.
    dialogs.messageAnswers = {QMessageBox::Cancel, QMessageBox::Save};
    window->onTaskFileClicked();
    window->onTaskFileClicked();
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    QCOMPARE(dialogs.saveRequests[0].fileName, pictures);
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Changed"));
    QVERIFY(window->document().modified());
    // Discarded, the change is lost and the file read again.
    dialogs.messageAnswers = {QMessageBox::Discard};
    // Discard needs no save dialog, so the request count stays at 1; the file is read again and
    // its bytes on disk are untouched.
    window->onTaskFileClicked();
    QCOMPARE(dialogs.saveRequests.size(), size_t{1});
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Pictures"));
    QVERIFY(!window->document().modified());
    QCOMPARE(ReadBytes(pictures), kPictures);

    // Answered with a file name, the changed task is saved there before the click's file opens.
    window->taskPage()->titleEdit()->setText(QStringLiteral("Changed"));
    window->document().SetModified(true);
    const QString copy = folder + QStringLiteral("/changed.cvd");
    // The queued name answers the save dialog, so the changed task goes to changed.cvd instead of
    // over pictures.cvd.
    dialogs.saveAnswers.push_back(copy);
    QVERIFY(list->selectFile(QStringLiteral("pictures.cvd")));
    window->onTaskFileClicked();
    QCOMPARE(dialogs.saveRequests.size(), size_t{2});
    // The copy starts with the edited title and the task's number line, so it is the changed task
    // that was written, not the file's.
    QVERIFY(ReadBytes(copy).startsWith("Changed\r\n0\r\n"));
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Pictures"));
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), pictures);
    // The saved file shows in the list at once.
    QVERIFY(list->fileNames().contains(QStringLiteral("changed.cvd")));
}

void TaskFilesTest::aCollectedJobIsStoppedWhenAFileOpens() {
    TestHome home;
    TempDir source;
    TempDir target;
    WriteBytes(FromUtf8(source / "new.txt"), "new");
    const QString folder = home.file(QStringLiteral("tasks"));
    WriteBytes(folder + QStringLiteral("/mirror.cvd"),
               "Mirror\r\n0\r\n" + QByteArray::fromStdString(source.path()) + "\r\n" +
                   QByteArray::fromStdString(target.path()) + "\r\n0\r\n");
    WriteBytes(folder + QStringLiteral("/letters.cvd"), kLetters);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    DefinitionFileList* list = window->taskPage()->taskFilesList();
    QVERIFY(list->selectFile(QStringLiteral("mirror.cvd")));
    // Opening mirror.cvd first gives the window the task whose backup is collected below.
    window->onTaskFileClicked();
    // Opening a file stops whatever job the window held, on the job thread.
    QTRY_VERIFY_WITH_TIMEOUT(!window->jobRunning(), 30000);
    BackupPage* page = window->backupPage();
    // Collecting lists what a backup would do: one file to copy, with Start and Stop shown; the
    // last check of the test shows nothing reached the target.
    QVERIFY(window->onCollectBackup());
    QTRY_VERIFY_WITH_TIMEOUT(!window->jobRunning(), 30000);
    QCOMPARE(page->copyList()->count(), 1);
    QVERIFY(!page->startButton()->isHidden());
    QVERIFY(!page->stopButton()->isHidden());

    // The collected job is the old task's: opening another file stops it, so "Start Backup"
    // can never carry out the old lists.
    QVERIFY(list->selectFile(QStringLiteral("letters.cvd")));
    window->onTaskFileClicked();
    // Stop and Start are hidden and the copy list is cleared at once, while the job thread may
    // still be winding down; the wait afterwards lets it finish before the target is checked.
    QVERIFY(page->stopButton()->isHidden());
    QVERIFY(page->startButton()->isHidden());
    QCOMPARE(page->copyList()->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window->jobRunning(), 30000);
    QVERIFY(!QFileInfo::exists(FromUtf8(target / "new.txt")));
}

void TaskFilesTest::aClickWithoutASelectedFileChangesNothing() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    WriteBytes(folder + QStringLiteral("/pictures.cvd"), kPictures);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillJobPages(*window);
    window->taskPage()->titleEdit()->setText(QStringLiteral("Unsaved"));
    // An entry is added to the document and the task list is shown, giving an unsaved task with
    // one entry.
    window->document().AddEntry({"/x", "/y", 0});
    window->ShowTaskList();
    window->document().SetModified(true);

    // No file is selected in the list, so the click must be ignored: no prompt although the task
    // is modified, and neither the task nor the job pages' leftovers change.
    window->onTaskFileClicked();
    QVERIFY(dialogs.saveRequests.empty());
    QCOMPARE(window->taskPage()->titleEdit()->text(), QStringLiteral("Unsaved"));
    QCOMPARE(window->document().entries().size(), size_t{1});
    QVERIFY(window->document().modified());
    QCOMPARE(window->backupPage()->copyList()->count(), 1);
    QCOMPARE(window->statusBar1()->panelText(StatusField::SourceFiles), QStringLiteral("figure"));
}

void TaskFilesTest::aDamagedFileOpensAsAChangedTaskWithoutFile() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    // The second entry's option is no number.
    WriteBytes(folder + QStringLiteral("/damaged.cvd"),
               "Damaged\r\n0\r\n/a\r\n/b\r\n0\r\n/c\r\n/d\r\nzero\r\n");
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    FillJobPages(*window);
    QVERIFY(window->taskPage()->taskFilesList()->selectFile(QStringLiteral("damaged.cvd")));
    window->onTaskFileClicked();

    // Exactly one critical message reports the damage, and the task is left without a file, so the
    // status panel is empty.
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QCOMPARE(dialogs.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile), QString());
    // What was read stays as a changed task, which cannot be put on the schedule.
    QCOMPARE(Lines(window->taskPage()->taskList()), QStringList{"Remove deleted files /a <-> /b"});
    QVERIFY(window->document().modified());
    QVERIFY(window->taskPage()->scheduleButton()->isHidden());
    // The job pages are still cleared, as they are for a file that opens.
    QCOMPARE(window->backupPage()->copyList()->count(), 0);
}

void TaskFilesTest::aFileIsRenamedInPlace() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    WriteBytes(folder + QStringLiteral("/b.cvd"), kPictures);
    WriteBytes(folder + QStringLiteral("/c.cvd"), kLetters);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    DefinitionFileList* list = window->taskPage()->taskFilesList();
    QVERIFY(list->selectFile(QStringLiteral("c.cvd")));
    window->onTaskFileClicked();

    // F2, a new name, Enter: the open task's file is renamed and keeps its place as the open
    // task's file.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    // selectAll makes the typed text replace the old name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a letters.cvd"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once control is back in the event loop.
    QTRY_COMPARE(list->fileNames(), (QStringList{"a letters.cvd", "b.cvd"}));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/c.cvd")));
    QCOMPARE(ReadBytes(folder + QStringLiteral("/a letters.cvd")), kLetters);
    // The selection follows the renamed file, and so does the status bar's task file path, so the
    // open task now belongs to the new name.
    QCOMPARE(list->selectedPath(), folder + QStringLiteral("/a letters.cvd"));
    QCOMPARE(window->statusBar1()->panelText(StatusField::TaskFile),
             folder + QStringLiteral("/a letters.cvd"));

    // A name that is no task file's leaves the list; the file is still there.
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    QVERIFY(model);
    // Setting an item's text renames the file directly, with no editor. b.txt no longer passes the
    // filter and drops out of the list, and no message is shown.
    model->item(1)->setText(QStringLiteral("b.txt"));
    QCOMPARE(list->fileNames(), QStringList{"a letters.cvd"});
    QCOMPARE(ReadBytes(folder + QStringLiteral("/b.txt")), kPictures);
    QVERIFY(dialogs.messages.empty());
}

void TaskFilesTest::aRenameThatFailsKeepsTheFile() {
    TestHome home;
    const QString folder = home.file(QStringLiteral("tasks"));
    WriteBytes(folder + QStringLiteral("/a.cvd"), kPictures);
    WriteBytes(folder + QStringLiteral("/b.cvd"), kLetters);
    KeepTaskFolder(home, folder);
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    DefinitionFileList* list = window->taskPage()->taskFilesList();
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    QVERIFY(model);

    // Each name must fail: one that already exists, an empty one, one with a folder part, and the
    // parent folder. Each attempt gets exactly one message naming the old file in quotes, and both
    // files stay as they were.
    for (const QString& name : {QStringLiteral("b.cvd"), QStringLiteral(""),
                                QStringLiteral("sub/a.cvd"), QStringLiteral("..")}) {
        dialogs.messages.clear();
        // Item 0 is a.cvd, the first in sorted order; the check right after setText shows the
        // failure and its message happen within the call.
        model->item(0)->setText(name);
        QCOMPARE(dialogs.messages.size(), size_t{1});
        QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("\"a.cvd\"")));
        QCOMPARE(list->fileNames(), (QStringList{"a.cvd", "b.cvd"}));
        QCOMPARE(ReadBytes(folder + QStringLiteral("/a.cvd")), kPictures);
        QCOMPARE(ReadBytes(folder + QStringLiteral("/b.cvd")), kLetters);
    }
}

QTEST_MAIN(TaskFilesTest)
#include "taskfiles_test.moc"
