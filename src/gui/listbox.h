#pragma once

// The list boxes of the job pages. A job shows up to hundreds of thousands of paths and drops
// each one as its file is done, so the lines live in a model built for that: filling costs one
// swap on the GUI thread (the content is prepared on the job's thread), and dropping "the first
// line equal to X" costs O(log n) wherever the line stands, and nothing more than an index
// step when it stands at the front, as it almost always does.

#include "gui/textbatch.h"

#include <QAbstractListModel>
#include <QListView>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::gui {

// The lines of a list box with an index for "the first line equal to X" under the platform's
// path comparison. Built on any thread; afterwards owned and used by one thread.
class ListContent {
public:
    explicit ListContent(std::vector<std::string> lines);
    ListContent(const ListContent&) = delete;
    ListContent& operator=(const ListContent&) = delete;

    size_t SlotCount() const { return m_lines.size(); }
    std::string_view Line(size_t slot) const { return m_lines[slot]; }
    // The slot of the first line equal to `path` that was not taken yet, which it then takes
    // out of the index (the line itself stays); -1 when there is none.
    std::int64_t TakeFirst(std::string_view path);

private:
    TextBatch m_lines;
    // Keys that differ from their line (PathKey folds letter case on Windows).
    std::deque<std::string> m_foldedKeys;
    // Key -> its first slot not taken (or one taken before it: taken slots are skipped);
    // next and previous slot with the same key.
    std::unordered_map<std::string_view, std::int64_t> m_first;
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

// A list box of a job page: paths drawn in one colour on white.
class ListBox : public QListView {
    Q_OBJECT
public:
    ListBox(const QString& name, const QColor& color, QWidget* parent = nullptr);

    ListBoxModel* lines() const { return m_model; }
    int count() const { return m_model->rowCount(); }
    QString item(int row) const { return m_model->line(row); }
    QStringList items() const;
    void clear() { m_model->clear(); }

private:
    ListBoxModel* m_model;
};

}  // namespace corvane::gui
