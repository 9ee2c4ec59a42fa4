// The guided help of the Task page: the "Help" button and its five hint boxes.

#include "gui/guidedhelp.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "gui/mainwindow.h"
#include "gui/taskeditor.h"
#include "gui/taskpage.h"
#include "gui/widgets.h"
#include "support/editing.h"
#include "support/guitest.h"

using namespace corvane;
using namespace corvane::gui;
using namespace corvane::test;

namespace {

// Fixture with a temporary home, scripted dialogs and a main window shown for editing. page and
// help are initialised from window, so they must stay declared after it, since members are
// initialised in declaration order.
struct Helped {
    TestHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = StartMainWindow(dialogs);
    TaskPage* page = window->taskPage();
    GuidedHelp* help = window->taskEditor()->help();

    Helped() { ShowForEditing(*window); }
    // Each press toggles the checkable Help button.
    void press() { QTest::mouseClick(page->helpButton(), Qt::LeftButton); }
    // True when all five boxes are shown (false when all are hidden; fails when they differ).
    bool shown() const {
        int visible = 0;
        for (int i = 0; i < GuidedHelp::kBoxes; ++i) visible += help->box(i)->isVisible();
        // qFatal ends the test run, because a partly shown set of hints is a state no check below
        // expects.
        if (visible != 0 && visible != GuidedHelp::kBoxes) qFatal("hint boxes out of step");
        return visible == GuidedHelp::kBoxes;
    }
    // The hint boxes' geometry is compared with these rectangles, so every control is mapped to
    // the editor panel's coordinates first.
    QRect place(const QWidget* widget) const {
        return QRect(widget->mapTo(page->editorPanel(), QPoint(0, 0)), widget->size());
    }
};

}  // namespace

class GuidedHelpTest : public QObject {
    Q_OBJECT

private slots:
    // Keeps the application alive when a test's window closes, so later slots still run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void helpShowsAndHidesTheHints();
    void theHintsStandOverTheirSteps();
    void theHintsFollowTheWindowsSize();
    void aClickInTheEditorPutsTheHintsAway_data();
    void aClickInTheEditorPutsTheHintsAway();
    void aClickOnAHintReachesTheControlBelow();
    void deactivateWithTheHintsHiddenChangesNothing();
};

// Help shows all five boxes and checks its button, and a second press hides them and unchecks it.
void GuidedHelpTest::helpShowsAndHidesTheHints() {
    Helped helped;
    QVERIFY(!helped.shown());
    QVERIFY(!helped.page->helpButton()->isChecked());
    QCOMPARE(helped.page->helpButton()->text(), QStringLiteral("Help"));

    helped.press();
    QVERIFY(helped.shown());
    QVERIFY(helped.page->helpButton()->isChecked());
    const QStringList captions = {
        "Step &1: Define the task and select the options to be performed",
        "Step &2: Select the source directory", "Step &3: Select the target directory",
        "Step &4: Press Add to add the task to the list", "Step &5: Save the task list"};
    // Captions keep '&' before the step number, and the label shows that number underlined and
    // bold.
    for (int i = 0; i < GuidedHelp::kBoxes; ++i) {
        HintBox* box = helped.help->box(i);
        // Box i is named Panel(11 + i) and its label Label(3 + i): box 0 is Panel11 with Label3.
        QCOMPARE(box->objectName(), QStringLiteral("Panel%1").arg(11 + i));
        QCOMPARE(box->label()->objectName(), QStringLiteral("Label%1").arg(3 + i));
        QCOMPARE(box->caption(), captions[i]);
        QVERIFY(box->label()->text().startsWith(QStringLiteral("Step <u>%1</u>: ").arg(i + 1)));
        QVERIFY(box->label()->font().bold());
    }

    helped.press();
    QVERIFY(!helped.shown());
    QVERIFY(!helped.page->helpButton()->isChecked());
}

// Each box has a fixed size and overlaps the area of its step. It covers no earlier box, and its
// caption fits.
void GuidedHelpTest::theHintsStandOverTheirSteps() {
    Helped helped;
    helped.press();
    TaskPage* page = helped.page;
    QWidget* toolBar = page->saveTaskButton()->parentWidget();
    // Steps that span two controls use the union of their rectangles: step 1 is the kind group
    // with the backup options, and step 4 is the Add button with the preview.
    const QRect steps[GuidedHelp::kBoxes] = {
        helped.place(page->kindGroup()) | helped.place(page->backupOptions()),
        helped.place(page->sourceTree()), helped.place(page->targetTree()),
        helped.place(page->addTaskButton()) | helped.place(page->previewLabel()),
        helped.place(toolBar)};
    const QSize sizes[GuidedHelp::kBoxes] = {{223, 88}, {223, 62}, {223, 62}, {431, 37}, {223, 40}};
    for (int i = 0; i < GuidedHelp::kBoxes; ++i) {
        const QString which = QString::number(i);
        HintBox* box = helped.help->box(i);
        QCOMPARE(box->size(), sizes[i]);
        QVERIFY2(box->geometry().intersects(steps[i]), qPrintable(which));
        // The caption fits its box, in lines at most 22 pixels high.
        const QLabel* label = box->label();
        // If the height the label needs at its width is no more than its height, the wrapped
        // caption is not cut.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable(which));
        QVERIFY2(QFontMetrics(label->font()).height() <= 22, qPrintable(which));
        // Font line heights are expected between 18 and 22 pixels.
        QVERIFY2(QFontMetrics(label->font()).height() >= 18, qPrintable(which));
        for (int other = 0; other < i; ++other)
            QVERIFY2(!box->geometry().intersects(helped.help->box(other)->geometry()),
                     qPrintable(which));
    }
    // Steps 2 and 3 stay inside their groups, clear of the folder chosen in the tree.
    QVERIFY(helped.place(page->sourceGroup()).contains(helped.help->box(1)->geometry()));
    QVERIFY(helped.place(page->targetGroup()).contains(helped.help->box(2)->geometry()));
    for (int i : {1, 2}) {
        const FolderTree* tree = i == 1 ? page->sourceTree() : page->targetTree();
        auto chosen = [&] {
            const QRect line = tree->visualRect(tree->currentIndex());
            return QRect(tree->viewport()->mapTo(page->editorPanel(), line.topLeft()), line.size());
        };
        // QTRY_VERIFY waits until the current folder's line lies inside the visible tree. Only
        // then can it be checked that the hint leaves that line uncovered.
        QTRY_VERIFY(helped.place(tree->viewport()).contains(chosen()));
        QVERIFY(!chosen().intersects(helped.help->box(i)->geometry()));
    }
    // Step 5 hides no button of the tool bar.
    for (const QToolButton* button : toolBar->findChildren<QToolButton*>())
        QVERIFY(!button->isVisible() ||
                !helped.place(button).intersects(helped.help->box(4)->geometry()));
}

// Boxes 1 and 2 stay inside their trees and share the tree's horizontal centre after a resize and
// after a splitter move.
void GuidedHelpTest::theHintsFollowTheWindowsSize() {
    Helped helped;
    helped.press();
    TaskPage* page = helped.page;
    auto centred = [&](int box, const QWidget* tree) {
        const QRect hint = helped.help->box(box)->geometry();
        return helped.place(tree).contains(hint) &&
               helped.place(tree).center().x() == hint.center().x();
    };
    QVERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));

    const QSize larger = helped.window->size() + QSize(300, 200);
    helped.window->resize(larger);
    // The resize takes effect later, so the size is polled until it matches.
    QTRY_COMPARE(helped.window->size(), larger);
    QVERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));

    // Dragging the splitter between the two trees moves them both.
    page->sourceWidthSplitter()->setSizes({300, 800});
    QTRY_VERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));
}

// One row per control of the editor whose click must hide the hints.
void GuidedHelpTest::aClickInTheEditorPutsTheHintsAway_data() {
    QTest::addColumn<QString>("control");
    for (const char* control :
         {"title", "source tree", "target tree", "preview", "source group", "target group",
          "add directory bar", "task list line", "option", "kind"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void GuidedHelpTest::aClickInTheEditorPutsTheHintsAway() {
    QFETCH(QString, control);
    Helped helped;
    TaskPage* page = helped.page;
    const QString folder = MakeFolder(helped.home.file("folder"));
    // For the list case, a line is added before Help is pressed, so the Add click cannot be the
    // one that hides the hints.
    if (control == "task list line") {
        QVERIFY(SelectFolder(*page->sourceTree(), MakeFolder(helped.home.file("source"))));
        QVERIFY(SelectFolder(*page->targetTree(), folder));
        QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    }
    helped.press();
    QVERIFY(helped.shown());

    auto clickRadio = [](RadioGroup* group, int index) {
        // The click lands 8 pixels from the item's left edge at half its height.
        QTest::mouseClick(group->item(index), Qt::LeftButton, {},
                          QPoint(8, group->item(index)->height() / 2));
    };
    auto corner = [](QWidget* widget) {
        // Clicks 2 pixels inside the lower-left corner, so the click goes to the group itself and
        // not to a control inside it.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, widget->height() - 2));
    };
    if (control == "title") {
        QTest::mouseClick(page->titleEdit(), Qt::LeftButton);
    } else if (control == "source tree") {
        QVERIFY(ClickFolder(*page->sourceTree(), folder));
    } else if (control == "target tree") {
        QVERIFY(ClickFolder(*page->targetTree(), folder));
    } else if (control == "preview") {
        QTest::mouseClick(page->previewLabel(), Qt::LeftButton);
    } else if (control == "source group") {
        corner(page->sourceGroup());
    } else if (control == "target group") {
        corner(page->targetGroup());
    } else if (control == "add directory bar") {
        // Clicks near the top-right end of the bar.
        QTest::mouseClick(page->addDirectoryBar(), Qt::LeftButton, {},
                          QPoint(page->addDirectoryBar()->width() - 2, 2));
    } else if (control == "task list line") {
        ClickLine(*page->taskList(), 0);
    } else if (control == "option") {
        clickRadio(page->backupOptions(), 1);
    } else if (control == "kind") {
        clickRadio(page->kindGroup(), 1);
    }
    // Any of these clicks hides all five boxes and unchecks Help.
    QVERIFY(!helped.shown());
    QVERIFY(!page->helpButton()->isChecked());
}

// A click on a hint passes to the control beneath it and also hides the hints.
void GuidedHelpTest::aClickOnAHintReachesTheControlBelow() {
    Helped helped;
    helped.press();
    TaskPage* page = helped.page;
    HintBox* box = helped.help->box(0);
    // Step 1 stands over the kind group's items; its middle covers the task title or a group.
    ClickThroughWindow(*page->editorPanel(), box->geometry().center());
    QVERIFY(!helped.shown());

    // The editor's own click reaches the target tree through step 3.
    helped.press();
    QVERIFY(!page->addDirectoryButton()->isEnabled());
    ClickThroughWindow(*page->editorPanel(), helped.help->box(2)->geometry().center());
    // The Add Directory button becomes enabled only after the target tree received the click
    // through box 2.
    QVERIFY(page->addDirectoryButton()->isEnabled());
    QVERIFY(!helped.shown());
}

void GuidedHelpTest::deactivateWithTheHintsHiddenChangesNothing() {
    Helped helped;
    // DeactivateHelp with the hints already hidden leaves them hidden and the button unchecked.
    helped.help->DeactivateHelp();
    QVERIFY(!helped.shown());
    QVERIFY(!helped.page->helpButton()->isChecked());
}

// QTEST_MAIN creates the application and runs the private slots. The moc include supplies the
// Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(GuidedHelpTest)
#include "guidedhelp_test.moc"
