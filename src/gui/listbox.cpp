#include "gui/listbox.h"

#include <utility>

#include "platform/paths.h"
#include "protocol/protocol_line.h"

namespace corvane::gui {

ListContent::ListContent(std::vector<std::string> lines)
    : m_lines(std::move(lines)),
      m_next(m_lines.size(), -1),
      m_previous(m_lines.size(), -1),
      m_taken(m_lines.size(), false) {
    const auto n = static_cast<std::int64_t>(m_lines.size());
    std::vector<std::string_view> keys;
    keys.reserve(m_lines.size());
    for (size_t slot = 0; slot < m_lines.size(); ++slot) {
        const std::string_view line = m_lines[slot];
        std::string key = platform::PathKey(line);
        if (key == line) {
            keys.emplace_back(line);
        } else {
            m_foldedKeys.push_back(std::move(key));
            keys.emplace_back(m_foldedKeys.back());
        }
    }
    m_first.reserve(m_lines.size());
    // Backwards, so that each key ends up with its first slot and a chain in list order.
    for (std::int64_t slot = n - 1; slot >= 0; --slot) {
        auto [it, inserted] = m_first.try_emplace(keys[static_cast<size_t>(slot)], slot);
        if (!inserted) {
            m_next[static_cast<size_t>(slot)] = it->second;
            m_previous[static_cast<size_t>(it->second)] = slot;
            it->second = slot;
        }
    }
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
        const auto it = m_first.find(platform::PathKey(path));
        if (it == m_first.end()) return -1;
        slot = it->second;
        while (slot >= 0 && m_taken[static_cast<size_t>(slot)])
            slot = m_next[static_cast<size_t>(slot)];
        it->second = slot;
        if (slot < 0) return -1;
    }
    m_taken[static_cast<size_t>(slot)] = true;
    m_cursor = slot + 1;
    return slot;
}

ListBoxModel::ListBoxModel(QObject* parent) : QAbstractListModel(parent) {}

ListBoxModel::~ListBoxModel() = default;

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_count);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_count) return {};
    // A name may hold a line end or a tab: shown escaped, each path stays on its one line.
    const std::string_view text = m_content->Line(static_cast<size_t>(SlotOf(index.row())));
    const std::string shown = protocol::ShownPath(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString ListBoxModel::line(int row) const {
    if (row < 0 || row >= m_count) return {};
    const std::string_view text = m_content->Line(static_cast<size_t>(SlotOf(row)));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ListBoxModel::setContent(std::unique_ptr<ListContent> content) {
    beginResetModel();
    m_content = std::move(content);
    const size_t n = m_content ? m_content->SlotCount() : 0;
    m_tree.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        m_tree[i] += 1;
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) m_tree[parent] += m_tree[i];
    }
    m_shown.assign(n, true);
    m_count = static_cast<std::int64_t>(n);
    m_front = 0;
    m_removedBehindFront = 0;
    endResetModel();
}

void ListBoxModel::clear() {
    if (m_content || m_count != 0) setContent(nullptr);
}

std::int64_t ListBoxModel::RowOf(std::int64_t slot) const {
    if (m_removedBehindFront == 0) return slot - m_front;
    std::int64_t row = 0;
    for (auto i = static_cast<size_t>(slot); i > 0; i -= i & (~i + 1)) row += m_tree[i];
    return row;
}

std::int64_t ListBoxModel::SlotOf(std::int64_t row) const {
    if (m_removedBehindFront == 0) return m_front + row;
    // The smallest slot with row + 1 shown lines up to and including it.
    const size_t n = m_shown.size();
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

void ListBoxModel::RemoveRun(std::int64_t firstRow, const std::vector<std::int64_t>& run) {
    const auto n = static_cast<std::int64_t>(m_shown.size());
    beginRemoveRows({}, static_cast<int>(firstRow),
                    static_cast<int>(firstRow + static_cast<std::int64_t>(run.size()) - 1));
    for (const std::int64_t slot : run) {
        m_shown[static_cast<size_t>(slot)] = false;
        for (auto i = static_cast<size_t>(slot) + 1; i <= static_cast<size_t>(n); i += i & (~i + 1))
            --m_tree[i];
        if (slot != m_front) {
            ++m_removedBehindFront;
            continue;
        }
        ++m_front;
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
    std::vector<std::int64_t> run;
    std::int64_t runRow = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::int64_t slot = m_content->TakeFirst(paths[i]);
        if (slot < 0) continue;
        // Lines of the run still count as shown until the run is removed.
        if (!run.empty()) {
            if (RowOf(slot) == runRow + static_cast<std::int64_t>(run.size())) {
                run.push_back(slot);
                continue;
            }
            RemoveRun(runRow, run);
            run.clear();
        }
        runRow = RowOf(slot);
        run.push_back(slot);
    }
    if (!run.empty()) RemoveRun(runRow, run);
}

ListBox::ListBox(const QString& name, const QColor& color, QWidget* parent)
    : QListView(parent), m_model(new ListBoxModel(this)) {
    setObjectName(name);
    setModel(m_model);
    // One line height for all: the view then never measures the lines it does not show.
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    // A path too long for the box keeps its file name in sight.
    setTextElideMode(Qt::ElideMiddle);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
}

QStringList ListBox::items() const {
    QStringList result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row) result << item(row);
    return result;
}

}  // namespace corvane::gui
