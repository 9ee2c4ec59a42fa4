// The task editor of the Task page: entries added, refused, edited, removed and selected with
// the real widgets, on real folders.

#include "gui/taskeditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "gui/backuppage.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/pathform.h"
#include "gui/taskpage.h"
#include "gui/transferpage.h"
#include "gui/widgets.h"
#include "support/editing.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// The trees read folders on a thread of their own; this is how long a test waits for them.
constexpr int kFolderRead = 20000;

// A started, shown window with a home folder of its own; the task marked unmodified.
struct Editor {
    // The members are built in declaration order: the home folder, then the scripted dialogs that
    // StartMainWindow takes, then the window, then the page read from it; reordering them would
    // hand StartMainWindow dialogs not yet built.
    TestHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = StartMainWindow(dialogs);
    TaskPage* page = window->taskPage();

    // Start-up marks even the empty task modified, so clearing the flag here lets each test see
    // only the changes its own steps make.
    Editor() {
        ShowForEditing(*window);
        window->document().SetModified(false);
    }
    // Creates the folder under home and returns the path that the trees and entries are compared
    // against.
    QString folder(const QString& relative) const { return MakeFolder(home.file(relative)); }
    // Selects the source folder in one tree, then the target in the other; a failed QVERIFY here
    // returns from this helper only, and the calling test goes on.
    void choose(const QString& source, const QString& target) {
        QVERIFY(SelectFolder(*page->sourceTree(), source));
        QVERIFY(SelectFolder(*page->targetTree(), target));
    }
    // Adds through a mouse click on the Add button, the way a user does, so its handler runs with
    // the trees as chosen.
    void add(const QString& source, const QString& target) {
        choose(source, target);
        QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    }
    QStringList lines() const {
        QStringList result;
        for (int i = 0; i < page->taskList()->count(); ++i)
            result << page->taskList()->item(i)->text();
        return result;
    }
    // The row of the first selected item, or -1 with nothing selected, which is what a rebuilt
    // list shows.
    int selectedLine() const {
        const auto selected = page->taskList()->selectedItems();
        return selected.isEmpty() ? -1 : page->taskList()->row(selected.first());
    }
};

// Clicks the radio button with the mouse near its left edge at mid-height rather than calling
// setChecked, so a click on a disabled group goes no further, as the kind test relies on.
void ClickItem(RadioGroup* group, int index) {
    QRadioButton* button = group->item(index);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Builds an expected entry from Qt strings; toStdString gives UTF-8 and the option is narrowed to
// one byte.
tasks::Entry Entry(const QString& source, const QString& target, int option) {
    return {source.toStdString(), target.toStdString(), static_cast<std::uint8_t>(option)};
}

}  // namespace

class TaskEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void theTreesOpenAtHome();
    void addTakesTheChosenFoldersAndOption_data();
    void addTakesTheChosenFoldersAndOption();
    void addRefusesOverlappingFoldersAndSaysWhy_data();
    void addRefusesOverlappingFoldersAndSaysWhy();
    void otherLetterCaseIsAnotherFolder();
    void aDuplicateLineIsRefusedButMarksTheTaskModified_data();
    void aDuplicateLineIsRefusedButMarksTheTaskModified();
    void editGoesThroughTheEntryDialog_data();
    void editGoesThroughTheEntryDialog();
    void editWithoutASelectedLineDoesNothing();
    void removeTakesTheSelectedEntry();
    void removeWithoutASelectionStillMarksModified();
    void selectingAnEntryLoadsItsFoldersAndOption();
    void theArrowKeysSelectEntriesToo();
    void anOptionChangeRewritesTheSelectedEntry();
    void theKindChangesOnlyWhileTheTaskIsEmpty();
    void myDocsAddsTheDocumentsFolder();
    void addDirectoryCreatesTheFolderAndShowsIt();
    void addDirectoryLeavesWhatItCannotCreate_data();
    void addDirectoryLeavesWhatItCannotCreate();
    void refreshShowsFoldersChangedOutside();
    void aRightClickChoosesAFolder();
    void composeSaveAndSeeTheJobPages();
};

// Both trees open at the home folder, so the preview shows home on both sides with the default
// backup option 0. Edit and Delete wait for a selected line, and Add directory for a clicked
// target folder.
void TaskEditorTest::theTreesOpenAtHome() {
    Editor editor;
    QCOMPARE(editor.page->sourceTree()->path(), editor.home.path());
    QCOMPARE(editor.page->targetTree()->path(), editor.home.path());
    QCOMPARE(editor.page->previewLabel()->text(),
             QStringLiteral("Remove deleted files %1 <-> %1").arg(editor.home.path()));
    QVERIFY(!editor.page->editTaskButton()->isEnabled());
    QVERIFY(!editor.page->deleteTaskButton()->isEnabled());
    QVERIFY(!editor.page->addDirectoryButton()->isEnabled());
}

// Each row: kind, option, the words the list line starts with and the arrow between the folders;
// backup lines use " <-> " and transfer lines " --> ".
void TaskEditorTest::addTakesTheChosenFoldersAndOption_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("arrow");
    QTest::newRow("backup, remove") << 0 << 0 << "Remove deleted files "
                                    << " <-> ";
    QTest::newRow("backup, keep") << 0 << 1 << "Keep deleted files "
                                  << " <-> ";
    QTest::newRow("transfer, copy") << 1 << 0 << "Copy new data "
                                    << " --> ";
    QTest::newRow("transfer, move") << 1 << 1 << "Move new data "
                                    << " --> ";
}

// Clicks the kind and option buttons, then clears the modified flag the clicks set. After Add, the
// document holds exactly the chosen folders and option, the list shows them with the kind's arrow,
// the task is modified, the kind is locked and only the kind's job tab shows.
void TaskEditorTest::addTakesTheChosenFoldersAndOption() {
    QFETCH(int, kind);
    QFETCH(int, option);
    QFETCH(QString, prefix);
    QFETCH(QString, arrow);
    Editor editor;
    TaskPage* page = editor.page;
    ClickItem(page->kindGroup(), kind);
    ClickItem(kind == 0 ? page->backupOptions() : page->transferOptions(), option);
    QCOMPARE(editor.window->TaskKind(), kind);
    editor.window->document().SetModified(false);

    const QString source = editor.folder("data");
    const QString target = editor.folder("mirror");
    editor.choose(source, target);
    // The preview uses " <-> " for either kind.
    QCOMPARE(page->previewLabel()->text(), prefix + source + " <-> " + target);

    // Turned on by hand so the check after Add shows that adding turns Delete off.
    page->deleteTaskButton()->setEnabled(true);
    QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    QCOMPARE(editor.window->document().entries(), tasks::Entries{Entry(source, target, option)});
    QCOMPARE(editor.lines(), QStringList{prefix + source + arrow + target});
    QVERIFY(editor.window->document().modified());
    QVERIFY(!page->deleteTaskButton()->isEnabled());
    QVERIFY(!page->kindGroup()->isEnabled());
    QCOMPARE(editor.window->isPageVisible(editor.window->backupPage()), kind == 0);
    QCOMPARE(editor.window->isPageVisible(editor.window->transferPage()), kind == 1);
}

// Source and target are relative to home; the reason is looked for in the warning regardless of
// letter case. The last row reaches data through "link", so the refusal has to compare the folders
// themselves, not their text.
void TaskEditorTest::addRefusesOverlappingFoldersAndSaysWhy_data() {
    QTest::addColumn<QString>("source");  // relative to home
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the same folder") << "data"
                                     << "data"
                                     << "the same folder";
    QTest::newRow("target inside source") << "data"
                                          << "data/backup"
                                          << "target folder lies inside the source";
    QTest::newRow("source inside target") << "x/photos"
                                          << "x"
                                          << "source folder lies inside the target";
    QTest::newRow("the same folder through a link") << "data"
                                                    << "link"
                                                    << "the same folder";
}

// Every row is refused: one warning naming the target and the reason, no entry or line, the task
// unmodified and the kind still free. "data" is the start of "data2" as text but not as a folder,
// so that pair is added with no further box.
void TaskEditorTest::addRefusesOverlappingFoldersAndSaysWhy() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    Editor editor;
    editor.folder("data/backup");
    editor.folder("x/photos");
    // QFile::link makes "link" point at data, so the last row names one folder in two ways.
    QVERIFY(QFile::link(editor.home.file("data"), editor.home.file("link")));
    editor.add(editor.home.file(source), editor.home.file(target));
    QVERIFY(editor.window->document().entries().empty());
    QVERIFY(editor.lines().isEmpty());
    QVERIFY(!editor.window->document().modified());
    QVERIFY(editor.page->kindGroup()->isEnabled());
    QCOMPARE(editor.dialogs.messages.size(), size_t{1});
    const MessageRequest& box = editor.dialogs.messages[0];
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.contains(reason, Qt::CaseInsensitive), qPrintable(box.text));
    QVERIFY2(box.text.contains(editor.home.file(target)), qPrintable(box.text));

    // Folders that lie apart, one name the prefix of the other's, are added without a word.
    editor.folder("data2");
    editor.add(editor.home.file("data"), editor.home.file("data2"));
    QCOMPARE(editor.window->document().entries().size(), size_t{1});
    QCOMPARE(editor.dialogs.messages.size(), size_t{1});
}

// x/Data and x/data are made as two folders and every pair is added, so folder names and duplicate
// lines are compared with letter case.
void TaskEditorTest::otherLetterCaseIsAnotherFolder() {
    Editor editor;
    const QString upper = editor.folder("x/Data");
    const QString lower = editor.folder("x/data");
    const QString source = editor.folder("source");
    editor.add(upper, lower);
    editor.add(source, upper);
    editor.add(source, lower);  // its line differs from the one before only in letter case
    QCOMPARE(
        editor.window->document().entries(),
        (tasks::Entries{Entry(upper, lower, 0), Entry(source, upper, 0), Entry(source, lower, 0)}));
}

void TaskEditorTest::aDuplicateLineIsRefusedButMarksTheTaskModified_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("backup") << 0;
    QTest::newRow("transfer") << 1;
}

// Adding the same folders and option again adds nothing, yet marks the task modified and rebuilds
// the list, which drops the selection made with setCurrentRow. The same folders with option 1 then
// make a second, different line.
void TaskEditorTest::aDuplicateLineIsRefusedButMarksTheTaskModified() {
    QFETCH(int, kind);
    Editor editor;
    ClickItem(editor.page->kindGroup(), kind);
    const QString source = editor.folder("a");
    const QString target = editor.folder("b");
    editor.add(source, target);
    editor.page->taskList()->setCurrentRow(0);
    editor.window->document().SetModified(false);

    editor.add(source, target);
    QCOMPARE(editor.window->document().entries().size(), size_t{1});
    QCOMPARE(editor.lines().size(), 1);
    QVERIFY(editor.window->document().modified());
    QCOMPARE(editor.selectedLine(), -1);  // the list was rebuilt all the same

    // The same folders with the other option make another line.
    ClickItem(kind == 0 ? editor.page->backupOptions() : editor.page->transferOptions(), 1);
    editor.add(source, target);
    QCOMPARE(editor.window->document().entries().size(), size_t{2});
}

void TaskEditorTest::editGoesThroughTheEntryDialog_data() {
    QTest::addColumn<QString>("newSource");  // relative to home; "" keeps the old text
    QTest::addColumn<QString>("newTarget");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("overlap");  // refused with a warning that says why
    QTest::newRow("both exist") << "c"
                                << "d" << true << true << false;
    QTest::newRow("source equal to target") << "c"
                                            << "c" << true << false << true;
    QTest::newRow("target inside source") << "c"
                                          << "c/inner" << true << false << true;
    QTest::newRow("source missing") << "missing"
                                    << "d" << true << false << false;
    QTest::newRow("target missing") << "c"
                                    << "missing" << true << false << false;
    QTest::newRow("target is a file") << "c"
                                      << "file" << true << false << false;
    QTest::newRow("cancelled") << "c"
                               << "d" << false << false << false;
}

void TaskEditorTest::editGoesThroughTheEntryDialog() {
    QFETCH(QString, newSource);
    QFETCH(QString, newTarget);
    QFETCH(bool, confirm);
    QFETCH(bool, changed);
    QFETCH(bool, overlap);
    Editor editor;
    TaskPage* page = editor.page;
    const QString a = editor.folder("a"), b = editor.folder("b");
    editor.folder("c/inner");
    editor.folder("d");
    WriteBytes(editor.home.file("file"), "not a folder");
    editor.add(a, b);
    ClickItem(page->backupOptions(), 1);
    editor.add(b, a);
    ClickLine(*page->taskList(), 0);
    editor.window->document().SetModified(false);

    const QString source = editor.home.file(newSource);
    const QString target = editor.home.file(newTarget);
    QString shownSource, shownTarget;
    // Runs when the window shows the dialog, inside the click below: it records what the form was
    // filled with, writes the row's paths and accepts or rejects. The captured locals outlive the
    // click.
    editor.dialogs.dialogAnswers.push_back([&](QDialog& dialog) {
        auto& form = dynamic_cast<PathForm&>(dialog);
        shownSource = form.sourceEdit()->text();
        shownTarget = form.targetEdit()->text();
        form.sourceEdit()->setText(source);
        form.targetEdit()->setText(target);
        return confirm ? QDialog::Accepted : QDialog::Rejected;
    });
    QTest::mouseClick(page->editTaskButton(), Qt::LeftButton);

    QCOMPARE(editor.dialogs.dialogsShown, std::vector<QString>{"PathForm"});
    QCOMPARE(editor.dialogs.messages.size(), size_t{overlap ? 1u : 0u});
    QCOMPARE(shownSource, a);
    QCOMPARE(shownTarget, b);
    const tasks::Entry expected = changed ? Entry(source, target, 0) : Entry(a, b, 0);
    QCOMPARE(editor.window->document().entries(), (tasks::Entries{expected, Entry(b, a, 1)}));
    QCOMPARE(editor.lines().at(0), QStringLiteral("Remove deleted files %1 <-> %2")
                                       .arg(QString::fromStdString(expected.source),
                                            QString::fromStdString(expected.target)));
    QCOMPARE(page->backupOptions()->itemIndex(), 0);
    QCOMPARE(editor.window->document().modified(), changed);
    QCOMPARE(editor.selectedLine(), 0);
    QCOMPARE(page->sourceTree()->path(), QString::fromStdString(expected.source));
    QCOMPARE(page->targetTree()->path(), QString::fromStdString(expected.target));
    QCOMPARE(page->previewLabel()->text(), editor.lines().at(0));
}

// Add rebuilt the list, so no line is selected; Edit is forced on, and its click opens no dialog
// and changes nothing.
void TaskEditorTest::editWithoutASelectedLineDoesNothing() {
    Editor editor;
    editor.add(editor.folder("a"), editor.folder("b"));
    editor.page->editTaskButton()->setEnabled(true);
    editor.window->document().SetModified(false);
    QTest::mouseClick(editor.page->editTaskButton(), Qt::LeftButton);
    QVERIFY(editor.dialogs.dialogsShown.empty());
    QVERIFY(!editor.window->document().modified());
}

void TaskEditorTest::removeTakesTheSelectedEntry() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString a = editor.folder("a"), b = editor.folder("b"), c = editor.folder("c");
    editor.add(a, b);
    editor.add(b, c);
    editor.add(c, a);
    ClickLine(*page->taskList(), 1);
    QVERIFY(page->deleteTaskButton()->isEnabled());
    QVERIFY(page->editTaskButton()->isEnabled());
    editor.window->document().SetModified(false);

    QTest::mouseClick(page->deleteTaskButton(), Qt::LeftButton);
    QCOMPARE(editor.window->document().entries(), (tasks::Entries{Entry(a, b, 0), Entry(c, a, 0)}));
    QCOMPARE(editor.lines().size(), 2);
    QVERIFY(editor.window->document().modified());
    QVERIFY(!page->deleteTaskButton()->isEnabled());
    QVERIFY(!page->editTaskButton()->isEnabled());

    ClickLine(*page->taskList(), 0);
    QTest::mouseClick(page->deleteTaskButton(), Qt::LeftButton);
    ClickLine(*page->taskList(), 0);
    QTest::mouseClick(page->deleteTaskButton(), Qt::LeftButton);
    QVERIFY(editor.window->document().entries().empty());
    QVERIFY(page->kindGroup()->isEnabled());
    QVERIFY(!editor.window->isPageVisible(editor.window->backupPage()));
}

// Delete forced on with no line selected removes nothing, yet still marks the task modified and
// turns the button off.
void TaskEditorTest::removeWithoutASelectionStillMarksModified() {
    Editor editor;
    editor.add(editor.folder("a"), editor.folder("b"));
    editor.page->deleteTaskButton()->setEnabled(true);
    editor.window->document().SetModified(false);
    QTest::mouseClick(editor.page->deleteTaskButton(), Qt::LeftButton);
    QCOMPARE(editor.window->document().entries().size(), size_t{1});
    QVERIFY(editor.window->document().modified());
    QVERIFY(!editor.page->deleteTaskButton()->isEnabled());
}

void TaskEditorTest::selectingAnEntryLoadsItsFoldersAndOption() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString a = editor.folder("a"), b = editor.folder("b"), c = editor.folder("c");
    editor.add(a, b);
    ClickItem(page->backupOptions(), 1);
    editor.add(b, c);
    editor.choose(c, a);
    ClickItem(page->backupOptions(), 0);
    editor.window->document().SetModified(false);

    ClickLine(*page->taskList(), 1);
    QCOMPARE(page->sourceTree()->path(), b);
    QCOMPARE(page->targetTree()->path(), c);
    QCOMPARE(page->backupOptions()->itemIndex(), 1);
    QCOMPARE(page->previewLabel()->text(), "Keep deleted files " + b + " <-> " + c);
    QCOMPARE(editor.selectedLine(), 1);
    QVERIFY(editor.window->document().modified());  // the option group had to change
    QCOMPARE(editor.window->document().entries().at(1).option, 1);

    editor.window->document().SetModified(false);
    ClickLine(*page->taskList(), 1);
    QVERIFY(!editor.window->document().modified());  // nothing to change this time
    QCOMPARE(editor.selectedLine(), 1);
}

void TaskEditorTest::theArrowKeysSelectEntriesToo() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString a = editor.folder("a"), b = editor.folder("b");
    editor.add(a, b);
    editor.add(b, a);
    ClickLine(*page->taskList(), 0);
    QTest::keyClick(page->taskList(), Qt::Key_Down);
    QCOMPARE(editor.selectedLine(), 1);
    QCOMPARE(page->sourceTree()->path(), b);
    QCOMPARE(page->targetTree()->path(), a);
}

void TaskEditorTest::anOptionChangeRewritesTheSelectedEntry() {
    Editor editor;
    TaskPage* page = editor.page;
    ClickItem(page->kindGroup(), 1);
    const QString a = editor.folder("a"), b = editor.folder("b");
    editor.add(a, b);
    editor.add(b, a);
    ClickLine(*page->taskList(), 1);
    editor.window->document().SetModified(false);

    ClickItem(page->transferOptions(), 1);
    QCOMPARE(editor.window->document().entries(), (tasks::Entries{Entry(a, b, 0), Entry(b, a, 1)}));
    QCOMPARE(editor.lines().at(1), "Move new data " + b + " --> " + a);
    QCOMPARE(editor.selectedLine(), -1);
    QVERIFY(editor.window->document().modified());
    QCOMPARE(page->previewLabel()->text(), "Move new data " + b + " <-> " + a);

    // With no line selected an option change touches no entry.
    ClickItem(page->transferOptions(), 0);
    QCOMPARE(editor.window->document().entries().at(1).option, 1);
}

void TaskEditorTest::theKindChangesOnlyWhileTheTaskIsEmpty() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString a = editor.folder("a"), b = editor.folder("b");
    editor.add(a, b);
    ClickItem(page->kindGroup(), 1);  // disabled: nothing happens
    QCOMPARE(editor.window->TaskKind(), 0);

    ClickLine(*page->taskList(), 0);
    QTest::mouseClick(page->deleteTaskButton(), Qt::LeftButton);
    editor.window->document().SetModified(false);
    ClickItem(page->kindGroup(), 1);
    QCOMPARE(editor.window->TaskKind(), 1);
    QVERIFY(editor.window->document().modified());
    QCOMPARE(page->previewLabel()->text(), "Copy new data " + a + " <-> " + b);
}

// "My Docs" adds the Documents folder under the home folder as source, ignoring whatever source is
// chosen and keeping the chosen target. When the chosen target is that Documents folder, the
// button adds nothing and leaves the task unmodified.
void TaskEditorTest::myDocsAddsTheDocumentsFolder() {
    Editor editor;
    const QString documents = editor.folder("Documents");
    const QString target = editor.folder("backup");
    editor.choose(editor.folder("ignored"), target);
    QTest::mouseClick(editor.page->addMyDocsButton(), Qt::LeftButton);
    QCOMPARE(editor.window->document().entries(), tasks::Entries{Entry(documents, target, 0)});
    QVERIFY(editor.window->document().modified());

    // The documents folder cannot be its own target.
    editor.window->document().SetModified(false);
    editor.choose(target, documents);
    QTest::mouseClick(editor.page->addMyDocsButton(), Qt::LeftButton);
    QCOMPARE(editor.window->document().entries().size(), size_t{1});
    QVERIFY(!editor.window->document().modified());
}

// Add directory is off until a target folder is clicked. Expanding it starts the tree's folder
// read, waited for up to kFolderRead milliseconds. The input box asks with an empty text; the
// answer is made as a folder of the target on disk, the tree shows it beside the old one, and the
// target path does not move.
void TaskEditorTest::addDirectoryCreatesTheFolderAndShowsIt() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString target = editor.folder("target");
    editor.folder("target/old");
    QVERIFY(!page->addDirectoryButton()->isEnabled());
    QVERIFY(ClickFolder(*page->targetTree(), target));
    QVERIFY(page->addDirectoryButton()->isEnabled());
    QCOMPARE(page->targetTree()->path(), target);
    page->targetTree()->expand(page->targetTree()->currentIndex());
    QTRY_COMPARE_WITH_TIMEOUT(ShownSubfolders(*page->targetTree(), target), QStringList{"old"},
                              kFolderRead);

    editor.dialogs.inputAnswers.push_back(QStringLiteral("new one"));
    QTest::mouseClick(page->addDirectoryButton(), Qt::LeftButton);
    QCOMPARE(editor.dialogs.inputRequests.size(), size_t{1});
    QCOMPARE(editor.dialogs.inputRequests[0].title, QStringLiteral("Add directory"));
    QCOMPARE(editor.dialogs.inputRequests[0].label, QStringLiteral("New directory"));
    QVERIFY(editor.dialogs.inputRequests[0].text.isEmpty());
    QVERIFY(QDir(target + "/new one").exists());
    QTRY_COMPARE_WITH_TIMEOUT(ShownSubfolders(*page->targetTree(), target),
                              (QStringList{"new one", "old"}), kFolderRead);
    QCOMPARE(page->targetTree()->path(), target);
}

// The answer is what the input box returns: no value for a cancelled box, an empty name, a name
// whose parent folder does not exist, or the name of a folder that is already there.
void TaskEditorTest::addDirectoryLeavesWhatItCannotCreate_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("cancelled") << std::optional<QString>();
    QTest::newRow("empty") << std::optional<QString>(QString());
    QTest::newRow("missing parent") << std::optional<QString>("missing/child");
    QTest::newRow("existing") << std::optional<QString>("old");
}

// Whatever the answer, the target keeps only "old" on disk and in the tree, and no box is shown.
void TaskEditorTest::addDirectoryLeavesWhatItCannotCreate() {
    QFETCH(std::optional<QString>, answer);
    Editor editor;
    TaskPage* page = editor.page;
    const QString target = editor.folder("target");
    editor.folder("target/old");
    QVERIFY(ClickFolder(*page->targetTree(), target));
    editor.dialogs.inputAnswers.push_back(answer);
    QTest::mouseClick(page->addDirectoryButton(), Qt::LeftButton);
    QCOMPARE(editor.dialogs.inputRequests.size(), size_t{1});
    QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"old"});
    QVERIFY(editor.dialogs.messages.empty());
    QTRY_COMPARE_WITH_TIMEOUT(ShownSubfolders(*page->targetTree(), target), QStringList{"old"},
                              kFolderRead);
}

// After folders are removed and made outside the window, Refresh reloads the expanded source
// folder: "gone" drops out, "new" and the dot-named ".hidden" appear, and the source path stays.
void TaskEditorTest::refreshShowsFoldersChangedOutside() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString source = editor.folder("source");
    editor.folder("source/gone");
    editor.folder("source/stays");
    QVERIFY(SelectFolder(*page->sourceTree(), source));
    page->sourceTree()->expand(page->sourceTree()->currentIndex());
    QTRY_COMPARE_WITH_TIMEOUT(ShownSubfolders(*page->sourceTree(), source),
                              (QStringList{"gone", "stays"}), kFolderRead);

    QVERIFY(QDir(source).rmdir("gone"));
    QVERIFY(QDir(source).mkdir(".hidden"));
    QVERIFY(QDir(source).mkdir("new"));
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ShownSubfolders(*page->sourceTree(), source),
                              (QStringList{".hidden", "new", "stays"}), kFolderRead);
    QCOMPARE(page->sourceTree()->path(), source);
}

// A right click on a folder picks it as the source too, and the preview follows.
void TaskEditorTest::aRightClickChoosesAFolder() {
    Editor editor;
    const QString folder = editor.folder("right");
    QVERIFY(ClickFolder(*editor.page->sourceTree(), folder, Qt::RightButton));
    QCOMPARE(editor.page->sourceTree()->path(), folder);
    QVERIFY(editor.page->previewLabel()->text().contains(folder + " <-> "));
}

// Two entries made with clicks share the backup target, the second with option 1, and the title is
// typed key by key. Save writes the title, kind 0 and both entries as CRLF lines in UTF-8, clears
// the modified flag and leaves the backup and restore tabs shown with the transfer tab hidden.
void TaskEditorTest::composeSaveAndSeeTheJobPages() {
    Editor editor;
    TaskPage* page = editor.page;
    const QString pictures = editor.folder("Pictures"), music = editor.folder("Music");
    const QString backup = editor.folder("backup");
    QVERIFY(ClickFolder(*page->sourceTree(), pictures));
    QVERIFY(ClickFolder(*page->targetTree(), backup));
    QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    // Only the source is clicked again; the target tree keeps backup for the second entry.
    QVERIFY(ClickFolder(*page->sourceTree(), music));
    ClickItem(page->backupOptions(), 1);
    QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    QTest::keyClicks(page->titleEdit(), "Weekly");

    const QString file = editor.home.file("weekly.cvd");
    editor.dialogs.saveAnswers.push_back(file);
    QTest::mouseClick(page->saveTaskButton(), Qt::LeftButton);
    QVERIFY(!editor.window->document().modified());
    QCOMPARE(ReadBytes(file), ("Weekly\r\n0\r\n" + pictures + "\r\n" + backup + "\r\n0\r\n" +
                               music + "\r\n" + backup + "\r\n1\r\n")
                                  .toUtf8());
    QVERIFY(editor.window->isPageVisible(editor.window->backupPage()));
    QVERIFY(editor.window->isPageVisible(editor.window->restorePage()));
    QVERIFY(!editor.window->isPageVisible(editor.window->transferPage()));
}

QTEST_MAIN(TaskEditorTest)
#include "taskeditor_test.moc"
