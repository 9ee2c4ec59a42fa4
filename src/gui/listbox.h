#pragma once

// The list boxes of the job pages. A job shows up to hundreds of thousands of paths and drops
// each one as its file is done, so the lines live in a model built for that: filling costs one
// swap on the GUI thread (the content is prepared on the job's thread), and dropping "the first
// line equal to X" costs O(log n) wherever the line stands, and nothing more than an index
// step when it stands at the front, as it almost always does. The view draws rows of one
// height, so that neither a fill nor a removal makes it measure or place every row again.

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/textbatch.h"

namespace corvane::gui {

// The lines of a list box with an index for "the first line equal to X" under the platform's
// path comparison. Built on any thread; afterwards owned and used by one thread.
class ListContent {
public:
    explicit ListContent(const std::vector<std::string>& lines);
    explicit ListContent(TextBatch lines);
    ListContent(const ListContent&) = delete;
    ListContent& operator=(const ListContent&) = delete;

    size_t SlotCount() const { return m_lines.size(); }
    std::string_view Line(size_t slot) const { return m_lines[slot]; }
    // The slot of the first line equal to `path` that was not taken yet, which it then takes
    // out of the index (the line itself stays); -1 when there is none.
    std::int64_t TakeFirst(std::string_view path);

private:
    // The bucket of the table that holds the lines equal to `path`, or the empty bucket where
    // they would go.
    size_t Bucket(std::string_view path) const;

    TextBatch m_lines;
    // An open-addressing table over the lines' keys: per bucket 1 + the first slot of its key
    // not taken (or one taken before it: taken slots are skipped), 0 for an empty bucket. The
    // lines themselves are the keys, so the table holds no text of its own.
    std::vector<std::int64_t> m_first;
    // Next and previous slot with the same key.
    std::vector<std::int64_t> m_next;
    std::vector<std::int64_t> m_previous;
    std::vector<bool> m_taken;
    // The slot after the last one taken: where a job's next item done almost always stands.
    std::int64_t m_cursor = 0;
};

// The model of a job list box: the lines of a ListContent minus those removed, in order.
class ListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ListBoxModel(QObject* parent = nullptr);
    ~ListBoxModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Shows these lines (none: empties the box).
    void setContent(std::unique_ptr<ListContent> content);
    void clear();
    // Removes, for each path in turn, the first line equal to it, if there is one. Lines that
    // stand together go in one removal.
    void removeFirstEqual(const TextBatch& paths);

    QString line(int row) const;

private:
    std::int64_t RowOf(std::int64_t slot) const;
    std::int64_t SlotOf(std::int64_t row) const;
    void RemoveRun(std::int64_t firstRow, const std::vector<std::int64_t>& run);

    std::unique_ptr<ListContent> m_content;
    // Fenwick tree over the slots: 1 for a line still shown, 0 for one removed.
    std::vector<std::int32_t> m_tree;
    std::vector<bool> m_shown;
    std::int64_t m_count = 0;
    // Slots before m_front are all removed; while nothing behind it was removed, row and slot
    // differ by m_front alone.
    std::int64_t m_front = 0;
    std::int64_t m_removedBehindFront = 0;
};

// A list box of a job page: paths drawn in one colour on white, one row each, all rows as
// high as the first. Rows can be selected, scrolled and read by a screen reader as in any list
// (listbox_accessible.h); drawing and placing them costs what the rows in sight cost, however
// many rows there are.
class ListBox : public QAbstractItemView {
    Q_OBJECT
public:
    ListBox(const QString& name, const QColor& color, QWidget* parent = nullptr);

    ListBoxModel* lines() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    QString item(int row) const { return m_model->line(row); }
    QStringList items() const;
    void clear() { m_model->clear(); }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // The rows need no layout: where a row stands follows from its number.
    void doItemsLayout() override;
    // The row at the top of the box.
    int topRow() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int RowHeight() const;
    // Rows that fit in the box, at least one.
    int RowsInSight() const;
    // The rows changed in number: the scroll bar follows, the rows in sight are drawn anew.
    void RowsChanged();

    ListBoxModel* m_model;
    mutable int m_rowHeight = 0;  // 0: to be measured
};

}  // namespace corvane::gui
