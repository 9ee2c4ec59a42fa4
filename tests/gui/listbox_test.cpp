// The list boxes of the job pages: dropping "the first line equal to X" keeps the lines and the
// view's rows exactly as a plain list would.

#include "gui/listbox.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <random>

using namespace corvane::gui;

namespace {

// The plain list that the model must match.
void RemoveFirstEqual(std::vector<std::string>& lines, const std::vector<std::string>& paths) {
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

QStringList Shown(const ListBoxModel& model) {
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), Qt::DisplayRole).toString();
    return result;
}

using Batches = std::vector<std::vector<std::string>>;

}  // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

private slots:
    void removalsMatchAPlainList_data();
    void removalsMatchAPlainList();
    void randomRemovalsMatchAPlainList();
    void linesDoneInOrderLeaveInOneRemovalPerBatch();
    void aNewContentReplacesTheOld();
};

void ListBoxTest::removalsMatchAPlainList_data() {
    QTest::addColumn<std::vector<std::string>>("lines");
    QTest::addColumn<Batches>("batches");
    const std::vector<std::string> abc = {"/a", "/b", "/c", "/d", "/e"};
    QTest::newRow("in order") << abc << Batches{{"/a", "/b"}, {"/c"}, {"/d", "/e"}};
    QTest::newRow("failures stay in front") << abc << Batches{{"/b", "/c"}, {"/e"}, {"/a"}, {"/d"}};
    QTest::newRow("backwards") << abc << Batches{{"/e", "/d", "/c", "/b", "/a"}};
    QTest::newRow("unknown lines are ignored") << abc << Batches{{"/x", "/a", "/y"}, {"/a"}};
    QTest::newRow("duplicates go first one first")
        << std::vector<std::string>{"/a", "/b", "/a", "/c", "/a"}
        << Batches{{"/a"}, {"/c", "/a"}, {"/a", "/a", "/b"}};
    QTest::newRow("an empty box") << std::vector<std::string>{} << Batches{{"/a"}};
}

void ListBoxTest::removalsMatchAPlainList() {
    QFETCH(std::vector<std::string>, lines);
    QFETCH(Batches, batches);
    ListBoxModel model;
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
    std::mt19937 random(4711);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> lines;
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
                batch.push_back(lines[random() % 11 == 0 ? random() % lines.size() : next]);
            }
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
    QCOMPARE(removed.count(), 100);
    QCOMPARE(box.items(), QStringList({QStringLiteral("/data/file0")}));
    QCOMPARE(removed.at(1).at(1).toInt(), 1);  // first row of the second batch
    QCOMPARE(removed.at(1).at(2).toInt(), 1000);
}

void ListBoxTest::aNewContentReplacesTheOld() {
    ListBox box(QStringLiteral("ListBox4"), Qt::red);
    box.lines()->setContent(std::make_unique<ListContent>(std::vector<std::string>{"/a", "/b"}));
    box.lines()->removeFirstEqual({"/b"});
    box.lines()->setContent(std::make_unique<ListContent>(std::vector<std::string>{"/b", "/c"}));
    QCOMPARE(box.items(), QStringList({"/b", "/c"}));
    box.lines()->removeFirstEqual({"/b"});
    QCOMPARE(box.items(), QStringList({"/c"}));
    box.clear();
    QCOMPARE(box.count(), 0);
    box.lines()->removeFirstEqual({"/c"});
    QCOMPARE(box.count(), 0);
}

QTEST_MAIN(ListBoxTest)
#include "listbox_test.moc"
