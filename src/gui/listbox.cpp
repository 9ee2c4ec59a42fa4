/*
 * Implements a list box for long path lists from which done items are removed one at a time.
 * ListContent holds the lines together with an open-addressing table of each key's first slot and
 * a chain per key, so TakeFirst can find the first untaken line equal to a path. ListBoxModel
 * keeps a Fenwick tree of shown slots to map rows to slots after removals, and it removes adjacent
 * rows with one signal. ListBox is a view that lays out every row at the first row's height and
 * scrolls by whole rows, painting only rows in the damaged area.
 */
#include "gui/listbox.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <utility>

#include "gui/listbox_accessible.h"
#include "platform/paths.h"
#include "protocol/protocol_line.h"

namespace corvane::gui {

namespace {

// Whether the platform's path keys differ from the paths (they fold letter case on Windows):
// then a line is hashed by its key, else by its bytes, without a copy.
bool KeysDifferFromPaths() {
    // Computed once, on first use.
    static const bool differ = platform::PathKey("A") != "A";
    return differ;
}

size_t KeyHash(std::string_view path) {
    // Bucket relies on paths that PathsEqual treats as equal hashing alike; hashing the key gives
    // that where keys fold case.
    if (!KeysDifferFromPaths()) return std::hash<std::string_view>{}(path);
    return std::hash<std::string>{}(platform::PathKey(path));
}

}  // namespace

// Converts and delegates, so both constructors build the same index.
ListContent::ListContent(const std::vector<std::string>& lines) : ListContent(TextBatch(lines)) {}

// m_first maps a key to its first slot plus one, with 0 marking an empty bucket. m_next and
// m_previous link the slots of one key in list order, and m_taken marks lines already removed.
ListContent::ListContent(TextBatch lines)
    : m_lines(std::move(lines)),
      m_next(m_lines.size(), -1),
      m_previous(m_lines.size(), -1),
      m_taken(m_lines.size(), false) {
    // The bucket count is a power of two of at least twice the line count. That lets the mask in
    // Bucket work and keeps at least half the buckets empty, which ends every probe; 3 lines give
    // 8 buckets, and none give 2.
    size_t buckets = 2;
    while (buckets < 2 * m_lines.size()) buckets *= 2;
    m_first.assign(buckets, 0);
    // Backwards, so that each key ends up with its first slot and a chain in list order.
    for (auto slot = static_cast<std::int64_t>(m_lines.size()) - 1; slot >= 0; --slot) {
        std::int64_t& first = m_first[Bucket(m_lines[static_cast<size_t>(slot)])];
        if (first != 0) {
            m_next[static_cast<size_t>(slot)] = first - 1;
            m_previous[static_cast<size_t>(first - 1)] = slot;
        }
        // Trace for lines a, b, a: slot 2 sets a's first to 3, and slot 1 sets b's first to 2.
        // Slot 0 then links next[0] = 2 and previous[2] = 0, and sets a's first to 1.
        first = slot + 1;
    }
}

size_t ListContent::Bucket(std::string_view path) const {
    const size_t mask = m_first.size() - 1;
    // Linear probing moves on while the bucket belongs to another key, ending at the key's bucket
    // or at the empty one where the key would go.
    size_t bucket = KeyHash(path) & mask;
    while (m_first[bucket] != 0 &&
           !platform::PathsEqual(m_lines[static_cast<size_t>(m_first[bucket] - 1)], path))
        bucket = (bucket + 1) & mask;
    return bucket;
}

std::int64_t ListContent::TakeFirst(std::string_view path) {
    // Lines of one key are taken in list order, so a line whose predecessor of the same key is
    // taken is the first of its key still there: the line at the cursor needs no lookup.
    std::int64_t slot = m_cursor;
    const auto at = static_cast<size_t>(slot);
    const bool next = at < m_lines.size() && !m_taken[at] &&
                      platform::PathsEqual(m_lines[at], path) &&
                      (m_previous[at] < 0 || m_taken[static_cast<size_t>(m_previous[at])]);
    if (!next) {
        std::int64_t& first = m_first[Bucket(path)];
        // No line of that key is listed.
        if (first == 0) return -1;
        slot = first - 1;
        std::int64_t last = slot;
        // Skips taken lines along the key's chain; storing the result back in first makes the next
        // lookup start past them.
        while (slot >= 0 && m_taken[static_cast<size_t>(slot)]) {
            last = slot;
            slot = m_next[static_cast<size_t>(slot)];
        }
        // A key all of whose lines are taken keeps its last one: the bucket stays the key's.
        first = (slot >= 0 ? slot : last) + 1;
        // Every line of the key is taken, for example on a third removal of a path listed twice.
        if (slot < 0) return -1;
    }
    m_taken[static_cast<size_t>(slot)] = true;
    // Advancing the cursor keeps removals made in list order on the cheap check above.
    m_cursor = slot + 1;
    return slot;
}

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

ListBoxModel::~ListBoxModel() = default;

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_count);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    // Only display text is given; a row at or past the count yields an empty variant.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count) return {};
    // A name may hold a line end or a tab: shown escaped, each path stays on its one line.
    const std::string_view text = m_content->Line(static_cast<size_t>(SlotOf(index.row())));
    const std::string shown = protocol::ShownPath(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString ListBoxModel::line(int row) const {
    if (row < 0 || row >= m_count) return {};
    // Unlike data, this returns the path unescaped.
    const std::string_view text = m_content->Line(static_cast<size_t>(SlotOf(row)));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// m_tree is a Fenwick tree in which index i, counting from 1, stands for slot i - 1 and holds the
// number of shown slots in its range. The loop builds it in one pass by adding each node into its
// parent.
void ListBoxModel::setContent(std::unique_ptr<ListContent> content) {
    beginResetModel();
    m_content = std::move(content);
    const size_t n = m_content ? m_content->SlotCount() : 0;
    m_tree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += 1;
        // ~i + 1 is -i in two's complement, so i & (~i + 1) is i's lowest set bit; i = 6 gives 2
        // and parent 8.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) m_tree[parent] += m_tree[i];
    }
    m_shown.assign(n, true);
    m_count = static_cast<std::int64_t>(n);
    // m_front is the first shown slot, and m_removedBehindFront counts hidden slots at or after
    // it. While that count is 0, the shown slots are exactly m_front..n-1, and rows map to slots
    // by an offset.
    m_front = 0;
    m_removedBehindFront = 0;
    endResetModel();
}

void ListBoxModel::clear() {
    // Skipped when already empty, so clearing an empty list emits no reset.
    if (m_content || m_count != 0) setContent(nullptr);
}

std::int64_t ListBoxModel::RowOf(std::int64_t slot) const {
    // For example, with slots 0 and 1 gone from the front, slot 5 is row 3.
    if (m_removedBehindFront == 0) return slot - m_front;
    std::int64_t row = 0;
    // Prefix sum of tree entries 1..slot, which is the number of shown slots before this one, and
    // so its row.
    for (auto i = static_cast<size_t>(slot); i > 0; i -= i & (~i + 1)) row += m_tree[i];
    return row;
}

std::int64_t ListBoxModel::SlotOf(std::int64_t row) const {
    if (m_removedBehindFront == 0) return m_front + row;
    // The smallest slot with row + 1 shown lines up to and including it.
    const size_t n = m_shown.size();
    // A binary descent from the highest power of two not above n finds the longest prefix with
    // fewer than row + 1 shown slots, and that prefix length is the wanted slot. Example: n = 5
    // with slots 1, 3 and 4 shown, row 1 gives slot 3.
    size_t step = 1;
    while (step * 2 <= n) step *= 2;
    size_t position = 0;
    std::int64_t remaining = row + 1;
    for (; step > 0; step /= 2) {
        if (position + step <= n && m_tree[position + step] < remaining) {
            position += step;
            remaining -= m_tree[position];
        }
    }
    return static_cast<std::int64_t>(position);
}

// Precondition: run holds the slots shown at rows firstRow, firstRow + 1 and onward, in that
// order. Qt requires beginRemoveRows before the model changes and endRemoveRows after them.
void ListBoxModel::RemoveRun(std::int64_t firstRow, const std::vector<std::int64_t>& run) {
    const auto n = static_cast<std::int64_t>(m_shown.size());
    beginRemoveRows({}, static_cast<int>(firstRow),
                    static_cast<int>(firstRow + static_cast<std::int64_t>(run.size()) - 1));
    for (const std::int64_t slot : run) {
        m_shown[static_cast<size_t>(slot)] = false;
        // Drops the slot's count from every tree node that covers it, climbing from index slot +
        // 1.
        for (auto i = static_cast<size_t>(slot) + 1; i <= static_cast<size_t>(n); i += i & (~i + 1))
            --m_tree[i];
        // A slot removed behind the front leaves a gap, and the offset mapping is off until the
        // front catches up.
        if (slot != m_front) {
            ++m_removedBehindFront;
            continue;
        }
        ++m_front;
        // Trace with 5 slots: removing slot 3 first makes the count 1. Removing 0, then 1, then 2
        // moves the front to 3, finds 3 hidden, steps to 4 and brings the count back to 0.
        while (m_front < n && !m_shown[static_cast<size_t>(m_front)]) {
            ++m_front;
            --m_removedBehindFront;
        }
    }
    m_count -= static_cast<std::int64_t>(run.size());
    endRemoveRows();
}

void ListBoxModel::removeFirstEqual(const TextBatch& paths) {
    if (!m_content) return;
    // Taken lines are gathered into runs of adjacent rows so that each run costs one removal
    // signal; taking the lines at rows 3, 4 and 5 in turn removes rows 3..5 at once.
    std::vector<std::int64_t> run;
    std::int64_t runRow = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::int64_t slot = m_content->TakeFirst(paths[i]);
        // A path with no untaken equal line is ignored.
        if (slot < 0) continue;
        // Lines of the run still count as shown until the run is removed.
        if (!run.empty()) {
            // The line is adjacent when its row comes right after the run's last, which works
            // because the run's lines are still counted.
            if (RowOf(slot) == runRow + static_cast<std::int64_t>(run.size())) {
                run.push_back(slot);
                continue;
            }
            // A line elsewhere ends the run, and the run is removed before the new line's row is
            // computed, so that row is current.
            RemoveRun(runRow, run);
            run.clear();
        }
        runRow = RowOf(slot);
        run.push_back(slot);
    }
    if (!run.empty()) RemoveRun(runRow, run);
}

ListBox::ListBox(const QString& name, const QColor& color, QWidget* parent)
    : QAbstractItemView(parent), m_model(new ListBoxModel(this)) {
    InstallListBoxAccessibility();
    setObjectName(name);
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A path too long for the box keeps its file name in sight.
    setTextElideMode(Qt::ElideMiddle);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
    // Any change to the rows recomputes the scroll range and repaints.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ListBox::RowsChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ListBox::RowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ListBox::RowsChanged);
}

QStringList ListBox::items() const {
    QStringList result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row) result << item(row);
    return result;
}

int ListBox::RowHeight() const {
    // 0 marks the height as unmeasured; a font or style change, a new layout or an empty list
    // reset it.
    if (m_rowHeight > 0) return m_rowHeight;
    // As high as the first row would be drawn; an empty box measures a line of its font.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex first = m_model->index(0);
    const int height = first.isValid() ? itemDelegate()->sizeHint(option, first).height() : 0;
    // Only a measured height is cached, so the font fallback of an empty box is replaced once rows
    // arrive.
    if (height > 0) {
        m_rowHeight = height;
        return height;
    }
    return std::max(fontMetrics().height(), 1);
}

int ListBox::RowsInSight() const {
    // At least 1, so page steps and centring never work with 0 rows.
    return std::max(viewport()->height() / RowHeight(), 1);
}

int ListBox::topRow() const {
    // The scroll bar counts rows, not pixels, since updateGeometries gives it a single step of 1.
    return verticalScrollBar()->value();
}

int ListBox::verticalOffset() const {
    return topRow() * RowHeight();
}

QRect ListBox::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != m_model) return {};
    const int height = RowHeight();
    // Rows are stacked at one shared height, so a row above the top gets a negative y.
    return {0, (index.row() - topRow()) * height, viewport()->width(), height};
}

QModelIndex ListBox::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    // A point below the last row gives no index.
    const int row = topRow() + point.y() / RowHeight();
    return row < count() ? m_model->index(row) : QModelIndex();
}

void ListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int top = topRow();
    const int rows = RowsInSight();
    switch (hint) {
        case PositionAtTop:
            verticalScrollBar()->setValue(row);
            break;
        case PositionAtBottom:
            verticalScrollBar()->setValue(row - rows + 1);
            break;
        case PositionAtCenter:
            verticalScrollBar()->setValue(row - rows / 2);
            break;
        // Example: with 10 rows in sight and top 0, row 15 sets the top to 6 so rows 6..15 show; a
        // row already in sight scrolls nothing.
        case EnsureVisible:
            if (row < top)
                verticalScrollBar()->setValue(row);
            else if (row >= top + rows)
                verticalScrollBar()->setValue(row - rows + 1);
            break;
    }
}

void ListBox::doItemsLayout() {
    m_rowHeight = 0;
    QAbstractItemView::doItemsLayout();
}

QModelIndex ListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = count();
    if (rows == 0) return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    // With no current row, Up, Down and Next all give 0 and Page Down gives the last row in sight;
    // every result is clamped to the rows.
    int to = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row < 0 ? 0 : row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MovePageUp:
            to = row - RowsInSight();
            break;
        case MovePageDown:
            to = row < 0 ? RowsInSight() - 1 : row + RowsInSight();
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = rows - 1;
            break;
        case MoveLeft:
        case MoveRight:
            // Left and right keep the current row, because the list has one column.
            return current;
    }
    return m_model->index(std::clamp(to, 0, rows - 1));
}

void ListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = count();
    if (rows == 0) return;
    const QRect area = rect.normalized();
    const int height = RowHeight();
    // The rect in viewport pixels becomes a row range counted from the top row, always contiguous.
    const int first = std::clamp(topRow() + area.top() / height, 0, rows - 1);
    const int last = std::clamp(topRow() + area.bottom() / height, 0, rows - 1);
    selectionModel()->select(QItemSelection(m_model->index(first), m_model->index(last)), command);
}

QRegion ListBox::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const QRect top = visualRect(m_model->index(range.top()));
        const QRect bottom = visualRect(m_model->index(range.bottom()));
        // Joining the top and bottom row rects covers the whole range because rows are contiguous;
        // clipping drops what lies outside the viewport.
        region += (top | bottom).intersected(viewport()->rect());
    }
    return region;
}

void ListBox::updateGeometries() {
    const int rows = RowsInSight();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(rows);
    // The range stops where the last row reaches the bottom; 25 rows with 10 in sight give 0..15.
    verticalScrollBar()->setRange(0, std::max(count() - rows, 0));
    QAbstractItemView::updateGeometries();
}

void ListBox::scrollContentsBy(int, int) {
    // Painting positions rows from topRow, so a scroll repaints the whole viewport instead of
    // moving pixels.
    viewport()->update();
}

void ListBox::RowsChanged() {
    // An emptied list forgets its row height, so new content is measured afresh.
    if (count() == 0) m_rowHeight = 0;
    updateGeometries();
    viewport()->update();
}

void ListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A screen reader follows the row the keys move to.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void ListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_rowHeight = 0;
    QAbstractItemView::changeEvent(event);
}

void ListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = count();
    const int height = RowHeight();
    const int top = topRow();
    // Only rows crossing the damaged rect are drawn. With top 100, height 20 and a rect from 0 to
    // 199, rows 100..109 are drawn; an empty list gives last -1 and draws none.
    const int first = top + std::max(event->rect().top(), 0) / height;
    const int last = std::min(top + event->rect().bottom() / height, rows - 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = QRect(0, (row - top) * height, viewport()->width(), height);
        // The state is rebuilt from the base for each row, so selection and focus do not carry
        // over to the next row.
        option.state = base;
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focus && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
    }
}

}  // namespace corvane::gui
