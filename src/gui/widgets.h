#pragma once

// Small widgets that stand for the controls of the window: radio groups, splitters that keep a
// pane's size, up-down number fields, folder trees, the definition file list, the status bar.

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>

#include <array>
#include <optional>

class QBoxLayout;
class QButtonGroup;
class QFileSystemModel;
class QLineEdit;
class QRadioButton;

namespace corvane::gui {

// A group of radio buttons with an item index: -1 when none is checked. clicked() is emitted
// whenever the index changes, by the user or by setItemIndex, as the kind and option groups
// react to both.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& name, const QString& caption, const QStringList& items,
               QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const;
    int count() const;

signals:
    void clicked();

private:
    QButtonGroup* m_buttons;
    int m_index = -1;
};

// A splitter of two panes of which one has a stored size (width or height, by orientation).
// That pane keeps its size when the window grows. A size set before the splitter was first laid
// out on screen is kept as it is until then, and paneSize() returns it unchanged.
class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    PaneSplitter(const QString& name, Qt::Orientation orientation, QWidget* parent = nullptr);

    // Adds the two panes; `stored` is the one whose size is kept (0 or 1).
    void setPanes(QWidget* first, QWidget* second, int stored = 0);
    void setPaneSize(int size);
    int paneSize() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ApplyPending();

    int m_stored = 0;
    std::optional<int> m_pending;
};

// A number field changed with its arrows only (an edit with an up-down control).
class UpDown : public QSpinBox {
    Q_OBJECT
public:
    UpDown(const QString& name, int minimum, int maximum, QWidget* parent = nullptr);
};

// A tree of the file system's folders, hidden ones included, that does not watch for changes.
class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(const QString& name, QWidget* parent = nullptr);

    // The folder shown (selected); empty when none.
    QString path() const { return m_path; }
    // Selects the folder, expanding the tree down to it.
    void setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Reveal();

    QFileSystemModel* m_model;
    QString m_path;
    bool m_setting = false;
    bool m_revealing = false;
};

// The status bar's fields, in their order from the left.
enum class StatusField {
    TaskFile,     // the open task's definition file
    SourceFiles,  // after a collection: "N source files (M MB)"
    TargetFiles,  // after a collection: "N target files (M MB)"
    FilesToCopy,  // after a collection: "Backup/Restore/Transfer N files (M MB)"
    Speed,        // during an execution: the copy speed
    TimeLeft,     // during an execution: the time left
};
inline constexpr int kStatusFieldCount = 6;
// The fields a job fills and a new job empties: all but the task file.
inline constexpr StatusField kJobStatusFields[] = {
    StatusField::SourceFiles, StatusField::TargetFiles, StatusField::FilesToCopy,
    StatusField::Speed, StatusField::TimeLeft};

// The window's status bar with one panel per field, 400, 250, 250, 250, 100 and 150 pixels wide
// (less in a window too narrow for them all).
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // The whole text of a field. A panel too narrow for it shows it cut in the middle ("…")
    // and the whole text as its tooltip.
    QString panelText(StatusField field) const;
    void setPanelText(StatusField field, const QString& text);
    // The field's label; its text() is what the panel shows.
    QLabel* panel(StatusField field) const { return m_panels.at(static_cast<size_t>(field)); }

private:
    std::array<QLabel*, kStatusFieldCount> m_panels{};
};

// A row of tool buttons; buttons are added with AddToolButton.
QWidget* MakeToolBar(const QString& name, QWidget* parent);
QToolButton* AddToolButton(QWidget* toolBar, const QString& name, const QString& caption,
                           const QString& hint = {});

// A list box whose lines are drawn in `color` on white.
QListWidget* MakeListBox(const QString& name, const QColor& color, QWidget* parent);

// A group box holding one widget that fills it.
QGroupBox* MakeGroup(const QString& name, const QString& caption, QWidget* content,
                     QWidget* parent = nullptr);

// A text field with its caption above it, both added to `layout`; the field bears the name.
QLineEdit* AddLabeledEdit(QBoxLayout* layout, const QString& name, const QString& caption);

}  // namespace corvane::gui
