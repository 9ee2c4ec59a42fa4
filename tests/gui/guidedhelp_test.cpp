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

struct Helped {
    TestHome home;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window = StartMainWindow(dialogs);
    TaskPage* page = window->taskPage();
    GuidedHelp* help = window->taskEditor()->help();

    Helped() { ShowForEditing(*window); }
    void press() { QTest::mouseClick(page->helpButton(), Qt::LeftButton); }
    // True when all five boxes are shown (false when all are hidden; fails when they differ).
    bool shown() const {
        int visible = 0;
        for (int i = 0; i < GuidedHelp::kBoxes; ++i) visible += help->box(i)->isVisible();
        if (visible != 0 && visible != GuidedHelp::kBoxes) qFatal("hint boxes out of step");
        return visible == GuidedHelp::kBoxes;
    }
    QRect place(const QWidget* widget) const {
        return QRect(widget->mapTo(page->editorPanel(), QPoint(0, 0)), widget->size());
    }
};

}  // namespace

class GuidedHelpTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void helpShowsAndHidesTheHints();
    void theHintsStandOverTheirSteps();
    void theHintsFollowTheWindowsSize();
    void aClickInTheEditorPutsTheHintsAway_data();
    void aClickInTheEditorPutsTheHintsAway();
    void aClickOnAHintReachesTheControlBelow();
    void deactivateWithTheHintsHiddenChangesNothing();
};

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
    for (int i = 0; i < GuidedHelp::kBoxes; ++i) {
        HintBox* box = helped.help->box(i);
        QCOMPARE(box->objectName(), QStringLiteral("Panel%1").arg(11 + i));
        QCOMPARE(box->label()->objectName(), QStringLiteral("Label%1").arg(3 + i));
        QCOMPARE(box->caption(), captions[i]);
        QVERIFY(box->label()->text().startsWith(QStringLiteral("Step <u>%1</u>: ").arg(i + 1)));
        QCOMPARE(box->label()->font().pixelSize(), 22);
        QVERIFY(box->label()->font().bold());
    }

    helped.press();
    QVERIFY(!helped.shown());
    QVERIFY(!helped.page->helpButton()->isChecked());
}

void GuidedHelpTest::theHintsStandOverTheirSteps() {
    Helped helped;
    helped.press();
    TaskPage* page = helped.page;
    const QRect steps[GuidedHelp::kBoxes] = {
        helped.place(page->kindGroup()) | helped.place(page->backupOptions()),
        helped.place(page->sourceTree()), helped.place(page->targetTree()),
        helped.place(page->addTaskButton()) | helped.place(page->previewLabel()),
        helped.place(page->saveTaskButton())};
    const QSize sizes[GuidedHelp::kBoxes] = {{223, 88}, {223, 62}, {223, 62}, {431, 37}, {223, 40}};
    for (int i = 0; i < GuidedHelp::kBoxes; ++i) {
        const QRect box = helped.help->box(i)->geometry();
        QCOMPARE(box.width(), sizes[i].width());
        QVERIFY2(box.height() >= sizes[i].height(), qPrintable(QString::number(i)));
        QVERIFY2(box.intersects(steps[i]), qPrintable(QString::number(i)));
        // The caption fits: the label needs no more height than it has.
        const QLabel* label = helped.help->box(i)->label();
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QString::number(i)));
    }
    // Steps 2 and 3 stay inside their groups.
    QVERIFY(helped.place(page->sourceGroup()).contains(helped.help->box(1)->geometry()));
    QVERIFY(helped.place(page->targetGroup()).contains(helped.help->box(2)->geometry()));
    // Step 5 starts at "Save as...", not over "New".
    QCOMPARE(helped.help->box(4)->x(), helped.place(page->saveTaskButton()).x());
}

void GuidedHelpTest::theHintsFollowTheWindowsSize() {
    Helped helped;
    helped.press();
    TaskPage* page = helped.page;
    auto centred = [&](int box, const QWidget* tree) {
        return helped.place(tree).center() == helped.help->box(box)->geometry().center();
    };
    QVERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));

    const QSize larger = helped.window->size() + QSize(300, 200);
    helped.window->resize(larger);
    QTRY_COMPARE(helped.window->size(), larger);
    QVERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));

    // Dragging the splitter between the two trees moves them both.
    page->sourceWidthSplitter()->setSizes({300, 800});
    QTRY_VERIFY(centred(1, page->sourceTree()));
    QVERIFY(centred(2, page->targetTree()));
}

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
    if (control == "task list line") {
        QVERIFY(SelectFolder(*page->sourceTree(), helped.home.path()));
        QVERIFY(SelectFolder(*page->targetTree(), folder));
        QTest::mouseClick(page->addTaskButton(), Qt::LeftButton);
    }
    helped.press();
    QVERIFY(helped.shown());

    auto clickRadio = [](RadioGroup* group, int index) {
        QTest::mouseClick(group->item(index), Qt::LeftButton, {},
                          QPoint(8, group->item(index)->height() / 2));
    };
    auto corner = [](QWidget* widget) {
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
        QTest::mouseClick(page->addDirectoryBar(), Qt::LeftButton, {},
                          QPoint(page->addDirectoryBar()->width() - 2, 2));
    } else if (control == "task list line") {
        ClickLine(*page->taskList(), 0);
    } else if (control == "option") {
        clickRadio(page->backupOptions(), 1);
    } else if (control == "kind") {
        clickRadio(page->kindGroup(), 1);
    }
    QVERIFY(!helped.shown());
    QVERIFY(!page->helpButton()->isChecked());
}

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
    QVERIFY(page->addDirectoryButton()->isEnabled());
    QVERIFY(!helped.shown());
}

void GuidedHelpTest::deactivateWithTheHintsHiddenChangesNothing() {
    Helped helped;
    helped.help->DeactivateHelp();
    QVERIFY(!helped.shown());
    QVERIFY(!helped.page->helpButton()->isChecked());
}

QTEST_MAIN(GuidedHelpTest)
#include "guidedhelp_test.moc"
