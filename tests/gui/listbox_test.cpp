// The list boxes of the job pages: dropping "the first line equal to X" keeps the lines and the
// view's rows exactly as a plain list would; the box shows, scrolls to and selects the rows a
// user points at, however many there are, and a screen reader reads them.

#include "gui/listbox.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <random>

using namespace corvane::gui;

namespace {

// The plain list that the model must match.
void RemoveFirstEqual(std::vector<std::string>& lines, const std::vector<std::string>& paths) {
    // Each path removes only its first equal line, and a path with no equal line is ignored. A
    // path repeated in the batch removes successive copies. For example, lines {"/a","/b","/a"}
    // with batch {"/a","/a"} leave {"/b"}.
    for (const std::string& path : paths) {
        const auto it = std::find(lines.begin(), lines.end(), path);
        if (it != lines.end()) lines.erase(it);
    }
}

QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines) result << QString::fromStdString(line);
    return result;
}

// Reads the display text of every row, which is what the view shows, not what the model holds
// internally.
QStringList Shown(const ListBoxModel& model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), Qt::DisplayRole).toString();
    return result;
}

using Batches = std::vector<std::vector<std::string>>;

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("/data/file" + std::to_string(i));
    return lines;
}

// Whether anything is drawn on the white of the box's picture between the heights `top` and
// `bottom`.
bool DrawsBetween(const QImage& picture, int top, int bottom) {
    // Bounds are clamped to the picture, and bottom is exclusive. Any pixel that is not pure white
    // counts as drawn.
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height()); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) != QColor(Qt::white)) return true;
    return false;
}

}  // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

private slots:
    void removalsMatchAPlainList_data();
    void removalsMatchAPlainList();
    void randomRemovalsMatchAPlainList();
    void linesDoneInOrderLeaveInOneRemovalPerBatch();
    void aNewContentReplacesTheOld();
    void aRowScrolledToIsShownWhereTheBoxPointsAt_data();
    void aRowScrolledToIsShownWhereTheBoxPointsAt();
    void theScrollRangeFollowsTheRowsLeft();
    void rowsAreSelectedByClickAndKeys();
    void theRowsInSightAreDrawnAndNothingBelowThem();
    void aScreenReaderReadsTheRowsLeft();
};

void ListBoxTest::removalsMatchAPlainList_data() {
    QTest::addColumn<std::vector<std::string>>("lines");
    QTest::addColumn<Batches>("batches");
    const std::vector<std::string> abc = {"/a", "/b", "/c", "/d", "/e"};
    QTest::newRow("in order") << abc << Batches{{"/a", "/b"}, {"/c"}, {"/d", "/e"}};
    QTest::newRow("failures stay in front") << abc << Batches{{"/b", "/c"}, {"/e"}, {"/a"}, {"/d"}};
    QTest::newRow("backwards") << abc << Batches{{"/e", "/d", "/c", "/b", "/a"}};
    QTest::newRow("unknown lines are ignored") << abc << Batches{{"/x", "/a", "/y"}, {"/a"}};
    // Traced: {"/a"} leaves b,a,c,a. Then {"/c","/a"} leaves b,a. Then {"/a","/a","/b"} removes a,
    // ignores the second /a since none is left, and removes b, ending empty.
    QTest::newRow("duplicates go first one first")
        << std::vector<std::string>{"/a", "/b", "/a", "/c", "/a"}
        << Batches{{"/a"}, {"/c", "/a"}, {"/a", "/a", "/b"}};
    QTest::newRow("an empty box") << std::vector<std::string>{} << Batches{{"/a"}};
}

void ListBoxTest::removalsMatchAPlainList() {
    QFETCH(std::vector<std::string>, lines);
    QFETCH(Batches, batches);
    ListBoxModel model;
    // The tester checks every signal and row count the model emits during the changes against Qt's
    // model rules, and reports breaches as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setContent(std::make_unique<ListContent>(lines));
    std::vector<std::string> expected = lines;
    QCOMPARE(Shown(model), ToQt(expected));
    for (const auto& batch : batches) {
        model.removeFirstEqual(TextBatch(batch));
        RemoveFirstEqual(expected, batch);
        QCOMPARE(Shown(model), ToQt(expected));
    }
}

void ListBoxTest::randomRemovalsMatchAPlainList() {
    // A fixed seed makes the twenty rounds the same on every run.
    std::mt19937 random(4711);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> lines;
        // n is between 1 and 300, and the names are drawn from n/2+1 values, so duplicates are
        // common. For n = 10, the names are /f0 to /f5.
        const int n = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < n; ++i) lines.push_back("/f" + std::to_string(random() % (n / 2 + 1)));
        ListBoxModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setContent(std::make_unique<ListContent>(lines));
        std::vector<std::string> expected = lines;
        // Mostly the front, in order, with now and then a line further on (a failure left
        // before it, or a duplicate), as a job does them.
        size_t next = 0;
        while (!expected.empty()) {
            std::vector<std::string> batch;
            const int size = 1 + static_cast<int>(random() % 25);
            for (int i = 0; i < size && next < lines.size(); ++i, ++next) {
                if (random() % 7 == 0) continue;  // this one failed: it stays
                // About one line in eleven is taken from anywhere in the list instead of the next
                // one.
                batch.push_back(lines[random() % 11 == 0 ? random() % lines.size() : next]);
            }
            // Once every line has been walked, the last batch is everything left, so expected
            // empties and the loop ends even though skipped lines stay.
            if (next >= lines.size()) batch.assign(expected.begin(), expected.end());
            model.removeFirstEqual(TextBatch(batch));
            RemoveFirstEqual(expected, batch);
            QCOMPARE(Shown(model), ToQt(expected));
        }
    }
}

void ListBoxTest::linesDoneInOrderLeaveInOneRemovalPerBatch() {
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i) lines.push_back("/data/file" + std::to_string(i));
    // The name and colour arguments play no part in these checks.
    ListBox box(QStringLiteral("ListBox2"), Qt::darkGreen);
    box.lines()->setContent(std::make_unique<ListContent>(lines));
    QCOMPARE(box.count(), 100000);
    QSignalSpy removed(box.lines(), &QAbstractItemModel::rowsRemoved);

    // The first line failed and stays; the rest go in batches.
    for (int first = 1; first < 100000; first += 1000) {
        std::vector<std::string> batch(lines.begin() + first,
                                       lines.begin() + std::min(first + 1000, 100000));
        box.lines()->removeFirstEqual(TextBatch(batch));
    }
    // One rowsRemoved per batch, because each batch is a run of consecutive rows. After the first
    // batch removes rows 1–1000, the second batch's lines file1001–file2000 sit at rows 1–1000,
    // which is exactly the pair reported.
    QCOMPARE(removed.count(), 100);
    QCOMPARE(box.items(), QStringList({QStringLiteral("/data/file0")}));
    QCOMPARE(removed.at(1).at(1).toInt(), 1);  // first row of the second batch
    QCOMPARE(removed.at(1).at(2).toInt(), 1000);
}

void ListBoxTest::aNewContentReplacesTheOld() {
    ListBox box(QStringLiteral("ListBox4"), Qt::red);
    box.lines()->setContent(std::make_unique<ListContent>(std::vector<std::string>{"/a", "/b"}));
    // The removal acts on the current content only. The content set next starts whole, /b
    // included.
    box.lines()->removeFirstEqual({"/b"});
    box.lines()->setContent(std::make_unique<ListContent>(std::vector<std::string>{"/b", "/c"}));
    QCOMPARE(box.items(), QStringList({"/b", "/c"}));
    box.lines()->removeFirstEqual({"/b"});
    QCOMPARE(box.items(), QStringList({"/c"}));
    box.clear();
    QCOMPARE(box.count(), 0);
    // A removal on an empty box changes nothing.
    box.lines()->removeFirstEqual({"/c"});
    QCOMPARE(box.count(), 0);
}

void ListBoxTest::aRowScrolledToIsShownWhereTheBoxPointsAt_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("hint");
    // Rows at both ends and the middle, each with the four scroll hints: twenty data rows.
    for (int row : {0, 1, 4999, 9998, 9999}) {
        for (auto hint : {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                          QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtBottom})
            QTest::addRow("row %d, hint %d", row, int(hint)) << row << int(hint);
    }
}

void ListBoxTest::aRowScrolledToIsShownWhereTheBoxPointsAt() {
    QFETCH(int, row);
    QFETCH(int, hint);
    ListBox box(QStringLiteral("ListBox2"), Qt::darkGreen);
    box.resize(300, 200);
    box.show();
    box.lines()->setContent(std::make_unique<ListContent>(Numbered(10000)));
    const QModelIndex index = box.lines()->index(row);
    box.scrollTo(index, static_cast<QAbstractItemView::ScrollHint>(hint));
    const QRect rect = box.visualRect(index);
    QVERIFY(rect.height() > 0);
    // On failure, the message gives the row at the top of the view.
    QVERIFY2(box.viewport()->rect().contains(rect), qPrintable(QString::number(box.topRow())));
    // The centre and left corners of the row's rectangle all map back to the same index, so
    // visualRect and indexAt agree at the row's edges.
    QCOMPARE(box.indexAt(rect.center()), index);
    QCOMPARE(box.indexAt(rect.topLeft()), index);
    QCOMPARE(box.indexAt(rect.bottomLeft()), index);
}

void ListBoxTest::theScrollRangeFollowsTheRowsLeft() {
    ListBox box(QStringLiteral("ListBox2"), Qt::darkGreen);
    box.resize(300, 200);
    box.show();
    const std::vector<std::string> lines = Numbered(1000);
    box.lines()->setContent(std::make_unique<ListContent>(lines));
    QScrollBar* bar = box.verticalScrollBar();
    // The page step is the number of rows in sight. With 10 in sight, for example, the maximum is
    // 1000 − 10 = 990, so the range is counted in rows.
    const int inSight = bar->pageStep();
    QVERIFY(inSight > 1 && inSight < 50);
    QCOMPARE(bar->maximum(), 1000 - inSight);
    box.scrollTo(box.lines()->index(999));
    QCOMPARE(bar->value(), bar->maximum());
    // The last row stays the last one in sight as rows leave at the front.
    box.lines()->removeFirstEqual(
        TextBatch(std::vector<std::string>(lines.begin(), lines.begin() + 900)));
    // 100 rows are left. The maximum shrinks to match, and the view stays at the bottom with
    // file99 still in sight.
    QCOMPARE(bar->maximum(), 100 - inSight);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(box.indexAt(box.visualRect(box.lines()->index(99)).center()).row(), 99);
    // Fewer rows than fit: nothing to scroll.
    box.lines()->removeFirstEqual(
        TextBatch(std::vector<std::string>(lines.begin() + 900, lines.begin() + 999)));
    // Only file999 is left, fewer rows than fit, so there is no scroll range.
    QCOMPARE(bar->maximum(), 0);
    QCOMPARE(box.item(0), QStringLiteral("/data/file999"));
    box.clear();
    QCOMPARE(bar->maximum(), 0);
    QVERIFY(!box.indexAt(QPoint(5, 5)).isValid());
}

void ListBoxTest::rowsAreSelectedByClickAndKeys() {
    ListBox box(QStringLiteral("ListBox3"), QColor(255, 128, 0));
    box.resize(300, 200);
    box.show();
    box.lines()->setContent(std::make_unique<ListContent>(Numbered(500)));
    // Yields -1 unless exactly one row is selected.
    const auto selectedRow = [&] {
        const QModelIndexList rows = box.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    };
    const QRect third = box.visualRect(box.lines()->index(2));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(selectedRow(), 2);
    const struct {
        Qt::Key key;
        int row;
    } keys[] = {{Qt::Key_Down, 3}, {Qt::Key_Up, 2},   {Qt::Key_End, 499},
                {Qt::Key_Up, 498}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
    for (const auto& k : keys) {
        QTest::keyClick(&box, k.key);
        QCOMPARE(selectedRow(), k.row);
        // The selected row is in sight.
        QVERIFY(box.viewport()->rect().contains(box.visualRect(box.lines()->index(k.row))));
    }
    // Below the last row there is no row to point at.
    box.lines()->setContent(std::make_unique<ListContent>(Numbered(2)));
    QVERIFY(!box.indexAt(QPoint(5, box.viewport()->height() - 2)).isValid());
    QVERIFY(box.indexAt(box.visualRect(box.lines()->index(1)).center()).isValid());
}

void ListBoxTest::theRowsInSightAreDrawnAndNothingBelowThem() {
    ListBox box(QStringLiteral("ListBox2"), QColor(0, 128, 0));
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A full box: its last row in sight is drawn, whatever row is at the top.
    box.lines()->setContent(std::make_unique<ListContent>(Numbered(1000)));
    // With row 500 at the top, the last row in sight is 500 + inSight − 1.
    box.scrollTo(box.lines()->index(500), QAbstractItemView::PositionAtTop);
    const int inSight = box.verticalScrollBar()->pageStep();
    const QRect last = box.visualRect(box.lines()->index(500 + inSight - 1));
    QImage picture = box.viewport()->grab().toImage();
    // bottom() is the rectangle's last pixel row, so one is added for the exclusive bound.
    QVERIFY(DrawsBetween(picture, last.top(), last.bottom() + 1));
    // Three rows: drawn, and white below them.
    box.lines()->setContent(std::make_unique<ListContent>(Numbered(3)));
    picture = box.viewport()->grab().toImage();
    const QRect third = box.visualRect(box.lines()->index(2));
    QVERIFY(DrawsBetween(picture, third.top(), third.bottom() + 1));
    // Everything from just below the third row to the picture's end must be white.
    QVERIFY(!DrawsBetween(picture, third.bottom() + 1, picture.height()));
}

// The rows are drawn by the box itself; assistive tools still see a list of them, row by row,
// only the rows still to do, and the row the keys move to.
void ListBoxTest::aScreenReaderReadsTheRowsLeft() {
    ListBox box(QStringLiteral("ListBox2"), Qt::darkGreen);
    box.resize(300, 200);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    const std::vector<std::string> lines = Numbered(1000);
    box.lines()->setContent(std::make_unique<ListContent>(lines));

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(reader != nullptr);
    QCOMPARE(reader->role(), QAccessible::List);
    QAccessibleTableInterface* table = reader->tableInterface();
    QVERIFY(table != nullptr);
    const auto cellText = [&](int row) {
        QAccessibleInterface* cell = table->cellAt(row, 0);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    QCOMPARE(table->rowCount(), 1000);
    // One child per row, matching the table's row count.
    QCOMPARE(reader->childCount(), 1000);
    QCOMPARE(cellText(0), QStringLiteral("/data/file0"));
    QCOMPARE(cellText(999), QStringLiteral("/data/file999"));
    // A row past the last gives no cell.
    QCOMPARE(table->cellAt(1000, 0), nullptr);
    QCOMPARE(reader->indexOfChild(table->cellAt(7, 0)), 7);
    // The row under a point on the screen.
    const QRect thirdRow = box.visualRect(box.lines()->index(2));
    // childAt takes screen coordinates, so the row's centre is mapped from the viewport to the
    // screen.
    const QPoint third = box.viewport()->mapToGlobal(thirdRow.center());
    QAccessibleInterface* pointed = reader->childAt(third.x(), third.y());
    QVERIFY(pointed != nullptr);
    QCOMPARE(pointed->text(QAccessible::Name), QStringLiteral("/data/file2"));

    // The keys move the selection; the reader finds the row they moved to, selected.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    QAccessibleInterface* focused = reader->focusChild();
    QVERIFY(focused != nullptr);
    QCOMPARE(focused->text(QAccessible::Name), box.item(box.currentIndex().row()));
    QVERIFY(focused->state().selected);
    QCOMPARE(table->selectedRows(), QList<int>{box.currentIndex().row()});

    // Done rows leave the box and the reader's list alike.
    box.lines()->removeFirstEqual(
        TextBatch(std::vector<std::string>(lines.begin(), lines.begin() + 990)));
    // 990 rows leave from the front, so the reader's row 0 is now file990.
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(cellText(0), QStringLiteral("/data/file990"));
    QCOMPARE(cellText(9), QStringLiteral("/data/file999"));
    QCOMPARE(table->cellAt(10, 0), nullptr);
    box.clear();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->cellAt(0, 0), nullptr);
}

QTEST_MAIN(ListBoxTest)
#include "listbox_test.moc"
