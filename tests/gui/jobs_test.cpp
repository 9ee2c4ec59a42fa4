// The job pages in the window: collections, executions and stops of backup, restore and
// transfer on real folder trees, with the job on the worker thread.

#include "gui/backuppage.h"
#include "gui/jobcontroller.h"
#include "gui/listbox.h"
#include "gui/protocoledit.h"
#include "gui/schedulepage.h"
#include "gui/settingspage.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/guitest.h"
#include "support/jobtest.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

constexpr int kWaitMs = 30000;

// The worker has returned and the window has applied all it reported.
#define WAIT_IDLE(window) QTRY_VERIFY_WITH_TIMEOUT(!(window).jobRunning(), kWaitMs)

// The protocol lines of one backup execution, newest first, as Messages returns them. Read from
// the bottom, the steps run in this order: delete files, create directories, copy, replace, delete
// directories, then the completion line. Each step's "...Done" sits just above its own line.
const QStringList kBackupMessages = {"Backup completed",
                                     "...Done",
                                     "Delete directories...",
                                     "...Done",
                                     "Replace file(s)...",
                                     "...Done",
                                     "Copy file(s)...",
                                     "...Done",
                                     "Creating new directories...",
                                     "...Done",
                                     "Delete file(s)..."};

// Source and target of a backup with something of every kind to do.
void MakeBackupTrees(const TempDir& source, const TempDir& target) {
    // Each kind of work is present. a.txt exists only in the source, so it is copied. sub/b.bin is
    // copied along with its new directory "sub/". c.txt is on both sides, so it is replaced.
    // gone.txt and olddir/ exist only in the target, so they are deleted. The target therefore
    // holds 1 directory and 3 files.
    Put(source, "a.txt", "alpha");
    Put(source, "sub/b.bin", QByteArray(1536 * 1024, 'b'));  // 1.5 MB: rounds to 2
    Put(source, "c.txt", "new c");
    Put(target, "c.txt", "old");
    Put(target, "gone.txt", "to be deleted");
    Put(target, "olddir/x.txt", "x");
}

// True when the window is at rest. All three collect buttons must be shown and enabled. Every
// start and stop button must be hidden, and every job status panel empty. The task and settings
// tabs must be shown. The backup and restore tabs must be shown exactly when backupKind is true,
// and the transfer tab exactly when it is false.
bool AtRest(const MainWindow& w, bool backupKind) {
    const QList<QToolButton*> collect = {w.backupPage()->collectButton(),
                                         w.restorePage()->collectButton(),
                                         w.transferPage()->collectButton()};
    for (QToolButton* button : collect)
        if (button->isHidden() || !button->isEnabled()) return false;
    for (QToolButton* button : {w.backupPage()->startButton(), w.restorePage()->startButton(),
                                w.transferPage()->startButton(), w.backupPage()->stopButton(),
                                w.restorePage()->stopButton(), w.transferPage()->stopButton()})
        if (!button->isHidden()) return false;
    for (StatusField panel : kJobStatusFields)
        if (!w.statusBar1()->panelText(panel).isEmpty()) return false;
    return TabShown(w, w.taskPage()) && TabShown(w, w.settingsPage()) &&
           TabShown(w, w.backupPage()) == backupKind &&
           TabShown(w, w.restorePage()) == backupKind &&
           TabShown(w, w.transferPage()) == !backupKind;
}

}  // namespace

// Each slot builds its own TestHome, scripted dialogs, main window and temporary trees, so no
// state carries from one test to the next.
class JobsTest : public QObject {
    Q_OBJECT

private slots:
    // Keeps the application running when a window closes. The close test relies on this, because
    // its main window closes itself once the stopped job returns.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void aBackupFromCollectionToCompletion();
    void noToTheQuestionLeavesTheDiskUntouchedAndStopBringsThePageToRest();
    void aStopInTheMiddleOfACopyFinishesTheFileInHand();
    void aFailureColoursTheProtocolBoxUntilTheNextCollection();
    void aRestoreEndToEnd();
    void aTransferCopiesAndMoves();
    void nothingToDoEndsAsAStopAndTheScheduleTabComesBack();
    void closingWhileAJobRunsStopsItAndClosesAfterwards();
    void aScheduledPassRunsOnTheWorkerWithoutQuestions();
};

void JobsTest::aBackupFromCollectionToCompletion() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    MakeBackupTrees(source, target);
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    BackupPage* page = w.backupPage();

    // Counts the controller's finished signals. The collection alone must emit exactly one.
    QSignalSpy finished(w.jobController(), &JobController::finished);
    page->collectButton()->click();
    // At once, before the worker reports anything: the page is the only one left.
    QVERIFY(page->collectButton()->isHidden());
    QVERIFY(w.restorePage()->collectButton()->isHidden());
    QVERIFY(!page->stopButton()->isHidden());
    QVERIFY(!TabShown(w, w.taskPage()) && !TabShown(w, w.restorePage()) &&
            !TabShown(w, w.settingsPage()));
    // After the collection the worker has returned, and the page is in review: start and stop are
    // both shown.
    WAIT_IDLE(w);
    QCOMPARE(finished.count(), 1);

    // Reviewing.
    QVERIFY(!page->startButton()->isHidden());
    QVERIFY(!page->stopButton()->isHidden());
    // The lists are compared sorted, so only which entries are present is checked, not the order
    // the worker filled them in.
    QCOMPARE(Sorted(page->copyList()->items()),
             QStringList({Path(source, "a.txt"), Path(source, "sub/"), Path(source, "sub/b.bin")}));
    QCOMPARE(page->replaceList()->items(), QStringList({Path(target, "c.txt")}));
    QCOMPARE(Sorted(page->deleteList()->items()),
             QStringList({Path(target, "gone.txt"), Path(target, "olddir/"),
                          Path(target, "olddir/x.txt")}));
    // b.bin is 1536 KiB, so with a.txt the copy shows as 2 MB. The replace and delete entries are
    // a few bytes each, so they show as 0 MB.
    QCOMPARE(page->copyGroup()->title(), QStringLiteral("Copy (2 MB)"));
    QCOMPARE(page->replaceGroup()->title(), QStringLiteral("Replace (0 MB)"));
    QCOMPARE(page->deleteGroup()->title(), QStringLiteral("Delete (0 MB)"));
    QCOMPARE(w.statusBar1()->panelText(StatusField::SourceFiles),
             QStringLiteral("3 source files (2 MB)"));
    QCOMPARE(w.statusBar1()->panelText(StatusField::TargetFiles),
             QStringLiteral("3 target files (0 MB)"));
    QCOMPARE(w.statusBar1()->panelText(StatusField::FilesToCopy),
             QStringLiteral("Backup 3 files (2 MB)"));
    QCOMPARE(page->progressBar()->value(), 0);
    // The bar starts at 0 with a maximum of 2, the same figure as the 2 MB to copy.
    QCOMPARE(page->progressBar()->maximum(), 2);
    // No "0%" while the user reviews the lists: the percentage belongs to a running execution.
    QVERIFY(!page->progressBar()->isTextVisible());
    // The collection writes two lines. The first is the target summary: olddir/ gives 1 directory,
    // and c.txt, gone.txt and olddir/x.txt give 3 files. The second is the line for the task's
    // only entry, naming source and target.
    const QStringList collected = Messages(page->protocol()->lines());
    QCOMPARE(collected.size(), 2);
    QVERIFY(collected[0].startsWith("Backup target: 1 directories, 3 files"));
    QCOMPARE(collected[1], "1/1 Remove deleted files " + QString::fromStdString(source.path()) +
                               " <-> " + QString::fromStdString(target.path()));
    QVERIFY(!ShowsFailure(page->protocolGroup()));

    // Files will be deleted: the question, answered Yes.
    dialogs.messageAnswers.push_back(QMessageBox::Yes);
    page->startButton()->click();
    // Exactly one question is asked, since c.txt is overwritten and gone.txt and olddir/ are
    // deleted.
    QCOMPARE(dialogs.messages.size(), size_t{1});
    const MessageRequest& question = dialogs.messages[0];
    QCOMPARE(question.title, QStringLiteral("Start Backup Data"));
    QCOMPARE(question.text, QStringLiteral("Files will be overwritten and/or deleted! Continue?"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    QCOMPARE(question.icon, QMessageBox::Warning);
    // Once Yes is given, the execution runs. The start button disappears, and the bar shows its
    // percentage until the job ends.
    QVERIFY(page->startButton()->isHidden());
    QVERIFY(page->progressBar()->isTextVisible());
    WAIT_IDLE(w);
    QVERIFY(!page->progressBar()->isTextVisible());

    // The execution lines sit on top of the collection lines, which stay unchanged below them.
    const QStringList done = Messages(page->protocol()->lines());
    QCOMPARE(done.mid(0, kBackupMessages.size()), kBackupMessages);
    QCOMPARE(done.mid(kBackupMessages.size()), collected);
    // The lists are emptied as their work is done, and the group titles lose their size figures.
    QVERIFY(page->copyList()->items().isEmpty());
    QVERIFY(page->replaceList()->items().isEmpty());
    QVERIFY(page->deleteList()->items().isEmpty());
    QCOMPARE(page->copyGroup()->title(), QStringLiteral("Copy"));
    QCOMPARE(page->replaceGroup()->title(), QStringLiteral("Replace"));
    QCOMPARE(page->deleteGroup()->title(), QStringLiteral("Delete"));
    QCOMPARE(page->progressBar()->value(), 0);
    QVERIFY(AtRest(w, true));
    QVERIFY(!ShowsFailure(page->protocolGroup()));

    // The disk shows every kind of work: a copy, a 1.5 MB copy into a new directory, a replace,
    // and the deletion of a file and of a directory with its content.
    QCOMPARE(Content(target, "a.txt"), QByteArray("alpha"));
    QCOMPARE(Content(target, "sub/b.bin").size(), 1536 * 1024);
    QCOMPARE(Content(target, "c.txt"), QByteArray("new c"));
    QVERIFY(!Exists(target, "gone.txt"));
    QVERIFY(!Exists(target, "olddir"));
}

void JobsTest::noToTheQuestionLeavesTheDiskUntouchedAndStopBringsThePageToRest() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    MakeBackupTrees(source, target);
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    BackupPage* page = w.backupPage();

    // The onCollect and onStart slots return whether a job was started. They return false when
    // there is nothing to collect, while another job runs, or when the question is answered No.
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    const QStringList pane = page->protocol()->lines();
    dialogs.messageAnswers.push_back(QMessageBox::No);
    // No starts nothing. The start button is hidden, but stop stays shown and the lists keep their
    // entries, so the page remains in review until stopped.
    QVERIFY(!w.onStartBackup());
    QCOMPARE(dialogs.messages.size(), size_t{1});
    QVERIFY(!w.jobRunning());
    QVERIFY(page->startButton()->isHidden());
    QVERIFY(!page->stopButton()->isHidden());
    QCOMPARE(page->copyList()->count(), 3);
    QCOMPARE(page->replaceList()->count(), 1);
    QCOMPARE(page->deleteList()->count(), 3);

    // The stop clears the view synchronously, before the worker has emptied its own lists.
    page->stopButton()->click();
    // The view is at rest at once; the worker empties its lists behind it.
    QVERIFY(page->copyList()->items().isEmpty() && page->deleteList()->items().isEmpty());
    QVERIFY(page->stopButton()->isHidden());
    WAIT_IDLE(w);
    QVERIFY(AtRest(w, true));
    QCOMPARE(page->protocol()->lines(), pane);  // a stop writes no line
    // After No and the stop, the target is exactly as MakeBackupTrees left it.
    QVERIFY(!Exists(target, "a.txt"));
    QVERIFY(Exists(target, "gone.txt"));
    QCOMPARE(Content(target, "c.txt"), QByteArray("old"));

    // What the stop emptied is found again by the next collection.
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    QCOMPARE(page->deleteList()->count(), 3);
    QVERIFY(!page->startButton()->isHidden());
}

void JobsTest::aStopInTheMiddleOfACopyFinishesTheFileInHand() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) Put(source, name, name);
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    BackupPage* page = w.backupPage();
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    QCOMPARE(page->copyList()->count(), 5);

    // Installed as the controller's tap, the gate holds the job in its copy work until Release.
    // The test waits for held() before acting on the held job.
    Gate gate(engine::WorkKind::Copy, 2);
    w.jobController()->setTap(&gate);
    QVERIFY(w.onStartBackup());  // nothing to overwrite or delete: no question
    QVERIFY(dialogs.messages.empty());
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), kWaitMs);
    // The first file is done and gone from the list; the second is copied, the job held.
    QTRY_COMPARE_WITH_TIMEOUT(page->copyList()->count(), 4, kWaitMs);
    QVERIFY(w.jobRunning());
    QVERIFY(!page->collectButton()->isEnabled());
    // No second job while one runs, however it is asked for.
    QVERIFY(!w.onCollectBackup());
    QVERIFY(!w.onStartBackup());
    QVERIFY(!w.onCollectTransfer());

    // The stop is applied to the view at once while the worker is still held. The collect button
    // comes back but stays disabled until the worker returns.
    page->stopButton()->click();
    QVERIFY(page->copyList()->items().isEmpty());
    QVERIFY(page->stopButton()->isHidden());
    QVERIFY(!page->collectButton()->isHidden());
    QVERIFY(TabShown(w, w.taskPage()));
    QVERIFY(!page->collectButton()->isEnabled());  // until the worker has returned
    QVERIFY(!w.onCollectBackup());
    // Releasing lets the worker finish what it has in hand, see the stop, and return.
    gate.Release();
    WAIT_IDLE(w);
    // The tap is cleared after the job ends, so the controller no longer points at the local gate.
    w.jobController()->setTap(nullptr);

    // A stop in mid-execution ends as Stopped, not Completed.
    QCOMPARE(w.jobController()->lastSummary().end, engine::JobEnd::Stopped);
    QVERIFY(AtRest(w, true));
    // The two files done, and the ones the file workers had in hand at the stop (the first
    // files of the list, one per worker at most); the others not begun.
    int copied = 0;
    // Counts the target files from 1.txt upward and stops at the first missing one, so only an
    // unbroken run from the front counts.
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) {
        if (!Exists(target, name)) break;
        ++copied;
    }
    QVERIFY(copied >= 2);
    QVERIFY(copied <= 2 + static_cast<int>(engine::SyncEngine::kFileWorkers));
    QVERIFY(!Exists(target, "5.txt"));
    const QStringList messages = Messages(page->protocol()->lines());
    // The newest line is the copy step's start. No "...Done" or completion line follows a stopped
    // copy.
    QCOMPARE(messages.first(), QStringLiteral("Copy file(s)..."));
    QVERIFY(!messages.contains("Backup completed"));
}

void JobsTest::aFailureColoursTheProtocolBoxUntilTheNextCollection() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    Put(source, "locked.txt", "new text");
    Put(source, "free.txt", "free");
    Put(target, "locked.txt", "old");
    // The target's locked.txt is made read-only for its owner, so its replace fails while free.txt
    // still copies.
    QVERIFY(QFile::setPermissions(Path(target, "locked.txt"), QFile::ReadOwner));
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    BackupPage* page = w.backupPage();

    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    dialogs.messageAnswers.push_back(QMessageBox::Yes);
    QVERIFY(w.onStartBackup());
    WAIT_IDLE(w);
    // The job still ends with its completion line, but the summary marks it as failed, and the
    // failure line names the file and the reason.
    QVERIFY(w.jobController()->lastSummary().failed);
    const QStringList messages = Messages(page->protocol()->lines());
    QCOMPARE(messages.first(), QStringLiteral("Backup completed"));
    QVERIFY(messages.contains("File could not be replaced: " + Path(target, "locked.txt") +
                              " - the target file is read-only"));
    // The yellow outlasts the job's end...
    QVERIFY(ShowsFailure(page->protocolGroup()));
    // Only the page whose job failed is coloured.
    QVERIFY(!ShowsFailure(w.restorePage()->protocolGroup()));
    QVERIFY(AtRest(w, true));
    QCOMPARE(Content(target, "free.txt"), QByteArray("free"));

    // ...until the next collection on the page.
    QVERIFY(w.onCollectBackup());
    // The colour is cleared at the moment the collection starts, before the worker reports, and
    // stays cleared once it returns.
    QVERIFY(!ShowsFailure(page->protocolGroup()));
    WAIT_IDLE(w);
    QVERIFY(!ShowsFailure(page->protocolGroup()));
    // The failed replace left the old file, so the next collection lists it again.
    QCOMPARE(page->replaceList()->items(), QStringList({Path(target, "locked.txt")}));
    // Ends the review so the test leaves no job behind.
    w.onStopJob();
    WAIT_IDLE(w);
}

void JobsTest::aRestoreEndToEnd() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, work, backup;
    Put(backup, "lost.txt", "from the backup");
    Put(backup, "kept.txt", "same");
    Put(work, "kept.txt", "same");
    Put(work, "extra.txt", "only in the work folder");
    // The same time on both sides: kept.txt is no replacement.
    QFile kept(Path(work, "kept.txt"));
    QVERIFY(kept.open(QIODevice::ReadWrite));
    QFile backupKept(Path(backup, "kept.txt"));
    QVERIFY(backupKept.open(QIODevice::ReadOnly));
    QVERIFY(kept.setFileTime(backupKept.fileTime(QFileDevice::FileModificationTime),
                             QFileDevice::FileModificationTime));
    kept.close();
    // The task entry runs from work to backup. A restore goes the other way, from backup back into
    // work, on the restore page, which is also a BackupPage.
    OpenTask(w, files, tasks::kDataBackup, {{work.path(), backup.path(), 0}});
    BackupPage* page = w.restorePage();

    QVERIFY(w.onCollectRestore());
    QVERIFY(!TabShown(w, w.backupPage()));
    QVERIFY(!page->stopButton()->isHidden());
    WAIT_IDLE(w);
    // lost.txt exists only in the backup, so it is copied back. extra.txt exists only in work, so
    // it is deleted. kept.txt has the same time on both sides, so it appears in no list.
    QCOMPARE(page->copyList()->items(), QStringList({Path(backup, "lost.txt")}));
    QVERIFY(page->replaceList()->items().isEmpty());
    QCOMPARE(page->deleteList()->items(), QStringList({Path(work, "extra.txt")}));
    // The restore page's delete group has its own title, "Files to be deleted", unlike the backup
    // page's "Delete".
    QCOMPARE(page->deleteGroup()->title(), QStringLiteral("Files to be deleted (0 MB)"));
    QCOMPARE(w.statusBar1()->panelText(StatusField::FilesToCopy),
             QStringLiteral("Restore 1 files (0 MB)"));
    QVERIFY(Messages(page->protocol()->lines()).first().startsWith("Restore target: "));
    QVERIFY(!page->startButton()->isHidden());

    dialogs.messageAnswers.push_back(QMessageBox::Yes);
    QVERIFY(w.onStartRestore());
    // extra.txt will be deleted, so the restore asks the same question under the same title as a
    // backup.
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Start Backup Data"));
    WAIT_IDLE(w);
    QCOMPARE(Messages(page->protocol()->lines()).first(), QStringLiteral("Restore data completed"));
    QVERIFY(page->copyList()->items().isEmpty() && page->deleteList()->items().isEmpty());
    QVERIFY(AtRest(w, true));
    QCOMPARE(Content(work, "lost.txt"), QByteArray("from the backup"));
    QVERIFY(!Exists(work, "extra.txt"));
    QVERIFY(w.backupPage()->protocol()->lines().isEmpty());  // its own pane only
}

void JobsTest::aTransferCopiesAndMoves() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, copyFrom, copyTo, moveFrom, moveTo;
    Put(copyFrom, "c1.txt", "copied");
    Put(moveFrom, "m1.txt", "moved 1");
    Put(moveFrom, "sub/m2.txt", "moved 2");
    // An older, read-only copy at the target: the file is taken, and its move fails.
    Put(moveTo, "clash.txt", "older");
    QFile older(Path(moveTo, "clash.txt"));
    QVERIFY(older.open(QIODevice::ReadWrite));
    // The target's copy is made two days older than the source's clash.txt, so the collection
    // takes the newer source file into the move list.
    QVERIFY(older.setFileTime(QDateTime::currentDateTime().addDays(-2),
                              QFileDevice::FileModificationTime));
    older.close();
    QVERIFY(QFile::setPermissions(Path(moveTo, "clash.txt"), QFile::ReadOwner));
    Put(moveFrom, "clash.txt", "newer");
    // The entry with 0 lands in the copy list and the entry with 1 in the move list. The move
    // entry's new directory sub/ is put in the copy list.
    OpenTask(w, files, tasks::kDataTransfer,
             {{copyFrom.path(), copyTo.path(), 0}, {moveFrom.path(), moveTo.path(), 1}});
    TransferPage* page = w.transferPage();
    QVERIFY(TabShown(w, page) && !TabShown(w, w.backupPage()));

    QVERIFY(w.onCollectTransfer());
    QVERIFY(page->collectButton()->isHidden());
    QVERIFY(!page->stopButton()->isHidden());
    WAIT_IDLE(w);
    // Compared unsorted: sub/ of the move entry comes before c1.txt of the copy entry.
    QCOMPARE(page->copyList()->items(),
             QStringList({Path(moveFrom, "sub/"), Path(copyFrom, "c1.txt")}));
    QCOMPARE(Sorted(page->moveList()->items()),
             QStringList({Path(moveFrom, "clash.txt"), Path(moveFrom, "m1.txt"),
                          Path(moveFrom, "sub/m2.txt")}));
    QCOMPARE(page->copyGroup()->title(), QStringLiteral("Copy"));
    QCOMPARE(page->moveGroup()->title(), QStringLiteral("Move"));
    // Four files in all: c1.txt plus the three files to move.
    QCOMPARE(w.statusBar1()->panelText(StatusField::FilesToCopy),
             QStringLiteral("Transfer 4 files (0 MB)"));

    QVERIFY(w.onStartTransfer());
    WAIT_IDLE(w);
    QVERIFY(dialogs.messages.empty());  // a transfer asks nothing
    const QStringList messages = Messages(page->protocol()->lines());
    // Newest first: completion, then move step's Done, the failed move of clash.txt, the move
    // step, copy step's Done and start, and the directory step's Done and start.
    QCOMPARE(messages.mid(0, 8),
             QStringList({"Transfer completed", "...Done",
                          "File could not be moved: " + Path(moveFrom, "clash.txt") +
                              " - the target file is read-only",
                          "Move files...", "...Done", "Copy files...", "...Done",
                          "Creating new directories..."}));
    QVERIFY(page->copyList()->items().isEmpty() && page->moveList()->items().isEmpty());
    QCOMPARE(page->progressBar()->value(), 0);
    QVERIFY(AtRest(w, false));
    QVERIFY(ShowsFailure(page->protocolGroup()));
    QCOMPARE(Content(copyTo, "c1.txt"), QByteArray("copied"));
    // A copy leaves its source, while the moved files are gone from moveFrom.
    QVERIFY(Exists(copyFrom, "c1.txt"));
    QCOMPARE(Content(moveTo, "m1.txt"), QByteArray("moved 1"));
    QCOMPARE(Content(moveTo, "sub/m2.txt"), QByteArray("moved 2"));
    QVERIFY(!Exists(moveFrom, "m1.txt") && !Exists(moveFrom, "sub/m2.txt"));
    // The failed move leaves clash.txt in its source folder, with its content.
    QCOMPARE(Content(moveFrom, "clash.txt"), QByteArray("newer"));

    // The transfer collection leaves the yellow; a stop takes it, with the page's lists.
    QVERIFY(w.onCollectTransfer());
    WAIT_IDLE(w);
    // Unlike a backup collection, a transfer collection keeps the colour of the last failure.
    QVERIFY(ShowsFailure(page->protocolGroup()));
    QCOMPARE(page->moveList()->items(), QStringList({Path(moveFrom, "clash.txt")}));
    // The stop removes the colour, the lists and the bar's value at once, without waiting for the
    // worker.
    w.onStopJob();
    QVERIFY(!ShowsFailure(page->protocolGroup()));
    QVERIFY(page->moveList()->items().isEmpty());
    QCOMPARE(page->progressBar()->value(), 0);
    WAIT_IDLE(w);
    QVERIFY(AtRest(w, false));
    QVERIFY(page->moveList()->items().isEmpty());
}

void JobsTest::nothingToDoEndsAsAStopAndTheScheduleTabComesBack() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    // The schedule list gets an entry and its tab is shown. The tab is hidden during a job and
    // comes back afterwards only while the list has entries.
    w.schedulePage()->scheduleList()->addItem(QStringLiteral("/some/task.cvd"));
    w.setPageVisible(w.schedulePage(), true);

    // A backup of a task without entries does nothing at all.
    QVERIFY(!w.onCollectBackup());
    QVERIFY(!w.backupPage()->collectButton()->isHidden());

    Put(source, "same.txt", "same");
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    // A first collection and execution copy same.txt, so the next collection finds source and
    // target equal.
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    QVERIFY(w.onStartBackup());
    WAIT_IDLE(w);

    QVERIFY(w.onCollectBackup());
    QVERIFY(!TabShown(w, w.schedulePage()));
    WAIT_IDLE(w);
    // A collection that finds nothing ends as NothingToDo. The page returns to rest with no review
    // and no start button.
    QCOMPARE(w.jobController()->lastSummary().end, engine::JobEnd::NothingToDo);
    QVERIFY(AtRest(w, true));
    QVERIFY(w.backupPage()->startButton()->isHidden());
    QVERIFY(TabShown(w, w.schedulePage()));
    // Only the new collection's two lines are left: a collection starts the pane afresh, unlike an
    // execution, which writes on top.
    QCOMPARE(Messages(w.backupPage()->protocol()->lines()).size(), 2);

    // With the schedule list empty, the schedule tab stays hidden after the job.
    w.schedulePage()->scheduleList()->clear();
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    QVERIFY(!TabShown(w, w.schedulePage()));
}

void JobsTest::closingWhileAJobRunsStopsItAndClosesAfterwards() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) Put(source, name, name);
    OpenTask(w, files, tasks::kDataBackup, {{source.path(), target.path(), 0}});
    // Shown so that the close and the later visibility checks have a real window to act on.
    w.show();
    QVERIFY(w.onCollectBackup());
    WAIT_IDLE(w);
    // Unlike the stop test, this gate is given 1 rather than 2.
    Gate gate(engine::WorkKind::Copy, 1);
    w.jobController()->setTap(&gate);
    QVERIFY(w.onStartBackup());
    QTRY_VERIFY_WITH_TIMEOUT(gate.held(), kWaitMs);

    // A close while the job runs is refused: the window stays visible, and the stop is applied to
    // the view at once.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(w.backupPage()->copyList()->items().isEmpty());  // stopped at once on the view
    gate.Release();
    // The window closes by itself once the released worker has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kWaitMs);
    QVERIFY(!w.jobRunning());
    w.jobController()->setTap(nullptr);
    // The file done and at most the ones in hand (one per file worker).
    QVERIFY(Exists(target, "1.txt"));
    QVERIFY(!Exists(target, "5.txt"));
}

void JobsTest::aScheduledPassRunsOnTheWorkerWithoutQuestions() {
    TestHome home;
    ScriptedDialogs dialogs;
    auto window = StartMainWindow(dialogs);
    MainWindow& w = *window;
    TempDir files, source, target;
    MakeBackupTrees(source, target);
    // The task is built in memory and never opened in the window. The scheduler's pass works from
    // the task alone.
    const tasks::Task task{"Scheduled", tasks::kDataBackup, {{source.path(), target.path(), 0}}};

    // The scheduler's pass drives the controller as its job runner, on the worker thread.
    scheduler::CollectionResult found;
    JobController* jobs = w.jobController();
    // The lambda runs on the worker thread. It collects, executes only when work was found, and
    // returns a summary of the engine's state. Start returns whether the job was started, as the
    // onCollect slots do.
    QVERIFY(jobs->Start([&](engine::SyncEngine& engine) {
        found = jobs->Collect(task);
        scheduler::RunOptions options;
        // A scheduled pass asks no questions. Deletions are left out by this option instead of by
        // a No answer.
        options.skipDeletions = true;
        if (found.end == scheduler::CollectionEnd::WorkFound) jobs->Run(options);
        return JobController::Summarize(engine, engine::JobEnd::Completed);
    }));
    WAIT_IDLE(w);
    QVERIFY(dialogs.messages.empty());
    QCOMPARE(found.end, scheduler::CollectionEnd::WorkFound);
    QVERIFY(found.overwritesOrDeletes);
    // filesToDelete counts files only, gone.txt and olddir/x.txt, not the directory olddir/.
    // targetFiles is c.txt, gone.txt and olddir/x.txt.
    QCOMPARE(found.filesToDelete, std::int64_t{2});
    QCOMPARE(found.targetFiles, std::int64_t{3});
    QCOMPARE(Messages(w.backupPage()->protocol()->lines()).first(),
             QStringLiteral("Backup completed"));
    // After the pass no review remains, so there is no start button.
    QVERIFY(w.backupPage()->startButton()->isHidden());
    // The deletions were skipped; everything else was done.
    QVERIFY(Exists(target, "gone.txt") && Exists(target, "olddir/x.txt"));
    QCOMPARE(Content(target, "c.txt"), QByteArray("new c"));
    QVERIFY(Exists(target, "sub/b.bin"));
}

QTEST_MAIN(JobsTest)
#include "jobs_test.moc"
