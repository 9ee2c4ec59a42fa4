/*
 * Describes a ListBox to assistive tools as a table of one column whose cells are its rows.
 * ListBoxAccessible answers counts, selection and hit tests straight from the box and its
 * selection model. It hands out RowAccessible objects that Row makes on first request, registers
 * with Qt and caches by row number in m_rows. ForgetRows deletes every registered row when the
 * model changes and when the box's description goes, so no cached row number outlives a change of
 * the rows. InstallListBoxAccessibility adds DescribeListBox to Qt's factories once, and that
 * factory answers for ListBox objects alone.
 */
#include "gui/listbox_accessible.h"

#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <unordered_map>

#include "gui/listbox.h"

namespace corvane::gui {

namespace {

// One row of a box. It stands for a row number, not for a path: what it says is read from the
// box each time, and it is no longer valid once the box has fewer rows.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    RowAccessible(ListBox* box, int row) : m_box(box), m_row(row) {}

    // Only the table-cell interface is offered; every other interface type gets nullptr.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    // The QPointer turns null when the box is destroyed, so a row that outlives its box reports
    // invalid instead of reading freed memory; Row never makes a negative row, so only the upper
    // bound is checked.
    bool isValid() const override { return m_box && m_row < m_box->count(); }
    // A row is no QObject of its own; it exists only as this description.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_box.data());
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Only the Name carries text, read from the box on each call, so it is whatever path stands at
    // this row number now.
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? m_box->item(m_row) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // Gives screen coordinates, or an empty rect when the row is invalid or scrolled out of the
    // viewport; state() relies on that emptiness to mark the row offscreen.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = m_box->visualRect(Index());
        if (!m_box->viewport()->rect().intersects(local)) return {};
        return {m_box->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // An invalid row reports nothing but the invalid flag.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.selected = isSelected();
        state.focusable = true;
        // Focused needs both keyboard focus on the box and the current index on this row.
        state.focused = m_box->hasFocus() && m_box->currentIndex().row() == m_row;
        if (rect().isEmpty()) state.offscreen = true;
        return state;
    }

    bool isSelected() const override {
        return isValid() && m_box->selectionModel()->isRowSelected(m_row);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table is the box's own description, the same object parent() returns.
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The model has one column, so the row number alone picks the index.
    QModelIndex Index() const { return m_box->lines()->index(m_row); }

    QPointer<ListBox> m_box;
    int m_row;
};

// The box: a list of one column whose children are its rows. Row descriptions are made when a
// tool asks for them and dropped when the rows change, so a box of a million paths costs
// nothing until someone reads it.
class ListBoxAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ListBoxAccessible(ListBox* box) : QAccessibleWidget(box, QAccessible::List) {}
    ~ListBoxAccessible() override { ForgetRows(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return Box()->count(); }
    QAccessibleInterface* child(int index) const override { return Row(index); }
    // The parent is compared by identity with this description, so only rows handed out by this
    // box are recognised; their index is their row number.
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child || child->parent() != this) return -1;
        const QAccessibleTableCellInterface* cell =
            const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        return cell ? cell->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes screen coordinates; they are mapped into the viewport before the box is asked
        // which row stands there.
        const QModelIndex index = Box()->indexAt(Box()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? Row(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = Box()->currentIndex();
        // With no focus on the box, no row is the focus child even if a current index exists.
        return Box()->hasFocus() && current.isValid() ? Row(current.row()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Any column but 0 gives nullptr, as the table has only one.
    QAccessibleInterface* cellAt(int row, int column) const override {
        return column == 0 ? Row(row) : nullptr;
    }
    // With one column, selected cells and selected rows are the same.
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows()) cells << Row(row);
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    // Counts by building the whole list of selected rows.
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return Box()->count(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        for (const QModelIndex& index : Box()->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return Box()->selectionModel()->isRowSelected(row);
    }
    // Selecting replaces the whole selection with this row, while unselecting removes only this
    // row.
    bool selectRow(int row) override { return Select(row, QItemSelectionModel::ClearAndSelect); }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return Select(row, QItemSelectionModel::Deselect); }
    bool unselectColumn(int) override { return false; }
    // Rows came or went: the row numbers of the descriptions handed out no longer hold.
    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetRows(); }

private:
    ListBox* Box() const { return static_cast<ListBox*>(widget()); }

    // For example, asking twice for row 5 returns the same object until ForgetRows; rows outside 0
    // to count minus 1 give nullptr.
    QAccessibleInterface* Row(int row) const {
        if (row < 0 || row >= Box()->count()) return nullptr;
        const auto known = m_rows.find(row);
        if (known != m_rows.end()) return QAccessible::accessibleInterface(known->second);
        auto* description = new RowAccessible(Box(), row);
        // Registering hands the description to Qt, which owns it from here; only its id is kept.
        m_rows.emplace(row, QAccessible::registerAccessibleInterface(description));
        return description;
    }

    void ForgetRows() {
        // Deletes each registered row through Qt, so a tool asking again gets descriptions made
        // fresh for the current rows.
        for (const auto& [row, id] : m_rows) QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    // Rows out of range return false without touching the selection; the Rows flag makes the
    // selection cover the whole row.
    bool Select(int row, QItemSelectionModel::SelectionFlags how) {
        if (row < 0 || row >= Box()->count()) return false;
        Box()->selectionModel()->select(Box()->lines()->index(row),
                                        how | QItemSelectionModel::Rows);
        return true;
    }

    // Mutable because Row, called from const queries, fills it.
    mutable std::unordered_map<int, QAccessible::Id> m_rows;
};

QAccessibleInterface* DescribeListBox(const QString& className, QObject* object) {
    // Qt passes the exact class name, so a class derived from ListBox under its own name is not
    // described here; qobject_cast still checks the object.
    if (className != QLatin1String(ListBox::staticMetaObject.className())) return nullptr;
    auto* box = qobject_cast<ListBox*>(object);
    return box ? new ListBoxAccessible(box) : nullptr;
}

}  // namespace

void InstallListBoxAccessibility() {
    // The static's initialiser runs once, and the comma operator makes installFactory part of it,
    // so later calls do nothing.
    static const bool installed = (QAccessible::installFactory(&DescribeListBox), true);
    (void)installed;
}

}  // namespace corvane::gui
