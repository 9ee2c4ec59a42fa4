#include "gui/widgets.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

namespace corvane::gui {

RadioGroup::RadioGroup(const QString& name, const QString& caption, const QStringList& items,
                       QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || id == m_index) return;
        m_index = id;
        emit clicked();
    });
}

int RadioGroup::itemIndex() const { return m_index; }

int RadioGroup::count() const { return static_cast<int>(m_buttons->buttons().size()); }

QRadioButton* RadioGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

void RadioGroup::setItemIndex(int index) {
    if (index < -1 || index >= count()) index = -1;
    if (index == m_index) return;
    if (index >= 0) {
        m_buttons->button(index)->setChecked(true);  // emits clicked() through idToggled
        return;
    }
    m_buttons->setExclusive(false);
    for (auto* button : m_buttons->buttons()) button->setChecked(false);
    m_buttons->setExclusive(true);
    m_index = -1;
    emit clicked();
}

PaneSplitter::PaneSplitter(const QString& name, Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    setObjectName(name);
    setChildrenCollapsible(false);
}

void PaneSplitter::setPanes(QWidget* first, QWidget* second, int stored) {
    addWidget(first);
    addWidget(second);
    m_stored = stored;
    setStretchFactor(stored, 0);
    setStretchFactor(1 - stored, 1);
}

void PaneSplitter::setPaneSize(int size) {
    m_pending = std::max(size, 0);
    ApplyPending();
}

int PaneSplitter::paneSize() const {
    if (m_pending) return *m_pending;
    const QList<int> list = sizes();
    return m_stored < list.size() ? list[m_stored] : 0;
}

void PaneSplitter::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    ApplyPending();
}

void PaneSplitter::showEvent(QShowEvent* event) {
    // A page laid out while hidden gets no resize event when it is shown.
    QSplitter::showEvent(event);
    ApplyPending();
}

void PaneSplitter::ApplyPending() {
    // Before the splitter has its real size on screen, its sizes are guesses; applying the
    // stored size then would squeeze it.
    if (!m_pending || !isVisible() || count() != 2) return;
    const int total = orientation() == Qt::Horizontal ? width() : height();
    if (total <= handleWidth()) return;
    QList<int> list{0, 0};
    list[m_stored] = *m_pending;
    list[1 - m_stored] = std::max(total - handleWidth() - *m_pending, 0);
    setSizes(list);
    m_pending.reset();
}

UpDown::UpDown(const QString& name, int minimum, int maximum, QWidget* parent)
    : QSpinBox(parent) {
    setObjectName(name);
    setRange(minimum, maximum);
    setAlignment(Qt::AlignCenter);
    lineEdit()->setReadOnly(true);
}

FolderTree::FolderTree(const QString& name, QWidget* parent)
    : QTreeView(parent), m_model(new QFileSystemModel(this)) {
    setObjectName(name);
    m_model->setOption(QFileSystemModel::DontWatchForChanges);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column) hideColumn(column);
    setHeaderHidden(true);
    // The model reads folders on a thread of its own and sorts them later: a folder selected
    // before its parents were read is revealed again as they come in and move, until the user
    // takes over.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        if (m_revealing) Reveal();
    });
    auto keepInSight = [this] {
        if (m_revealing && currentIndex().isValid()) scrollTo(currentIndex(), PositionAtCenter);
    };
    connect(m_model, &QFileSystemModel::rowsInserted, this, keepInSight, Qt::QueuedConnection);
    connect(m_model, &QFileSystemModel::layoutChanged, this, keepInSight, Qt::QueuedConnection);
}

void FolderTree::Reveal() {
    // The model knows a folder only once its parent was read: expanding the known ancestors
    // makes it read the next one.
    const QString path = QDir::fromNativeSeparators(m_path);
    for (qsizetype at = path.indexOf(QLatin1Char('/')); at >= 0;
         at = path.indexOf(QLatin1Char('/'), at + 1)) {
        const QModelIndex ancestor = m_model->index(at == 0 ? QStringLiteral("/") : path.left(at));
        if (!ancestor.isValid()) return;
        expand(ancestor);
    }
    const QModelIndex index = m_model->index(m_path);
    if (!index.isValid()) return;
    m_setting = true;
    setCurrentIndex(index);
    scrollTo(index, PositionAtCenter);
    m_setting = false;
}

void FolderTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    // A view not yet on screen had no height to scroll in.
    if (m_revealing && currentIndex().isValid()) scrollTo(currentIndex(), PositionAtCenter);
}

void FolderTree::mousePressEvent(QMouseEvent* event) {
    m_revealing = false;
    QTreeView::mousePressEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event) {
    m_revealing = false;
    QTreeView::keyPressEvent(event);
}

void FolderTree::wheelEvent(QWheelEvent* event) {
    m_revealing = false;
    QTreeView::wheelEvent(event);
}

void FolderTree::setPath(const QString& path) {
    m_path = path;
    m_revealing = true;
    Reveal();
    emit pathChanged(m_path);
}

void FolderTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (m_setting || !current.isValid()) return;
    m_revealing = false;
    m_path = QDir::toNativeSeparators(m_model->filePath(current));
    emit pathChanged(m_path);
}

namespace {

// A panel of the status bar: as wide as designed when there is room, narrower in a narrow
// window. A text wider than the panel is cut in the middle, so that the start and the end of a
// path (its file name) stay readable; the tooltip holds the whole text.
class StatusPanel : public QLabel {
public:
    StatusPanel(int width, QWidget* parent) : QLabel(parent), m_width(width) {
        setMaximumWidth(width);
        setFrameShape(QFrame::StyledPanel);
        setTextFormat(Qt::PlainText);
    }
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    // A quarter of the designed width stays, so that no panel vanishes in a narrow window
    // (the layout takes the same amount from every panel).
    QSize minimumSizeHint() const override {
        return {m_width / 4, QLabel::minimumSizeHint().height()};
    }

    const QString& wholeText() const { return m_text; }
    void setWholeText(const QString& text) {
        m_text = text;
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() {
        const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
        const QString shown = fontMetrics().elidedText(m_text, Qt::ElideMiddle, std::max(room, 0));
        if (shown != text()) QLabel::setText(shown);
        setToolTip(shown == m_text ? QString() : m_text);
    }

    int m_width;
    QString m_text;
};

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    static constexpr int kWidths[kStatusFieldCount] = {400, 250, 250, 250, 100, 150};
    for (int i = 0; i < kStatusFieldCount; ++i) {
        auto* label = new StatusPanel(kWidths[i], this);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        addWidget(label);
        m_panels[static_cast<size_t>(i)] = label;
    }
}

QString StatusBar::panelText(StatusField field) const {
    return static_cast<const StatusPanel*>(panel(field))->wholeText();
}

void StatusBar::setPanelText(StatusField field, const QString& text) {
    static_cast<StatusPanel*>(panel(field))->setWholeText(text);
}

QWidget* MakeToolBar(const QString& name, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch();
    return bar;
}

QToolButton* AddToolButton(QWidget* toolBar, const QString& name, const QString& caption,
                           const QString& hint) {
    auto* button = new QToolButton(toolBar);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    auto* layout = static_cast<QHBoxLayout*>(toolBar->layout());
    layout->insertWidget(layout->count() - 1, button);  // before the closing stretch
    return button;
}

QListWidget* MakeListBox(const QString& name, const QColor& color, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::white);
    list->setPalette(palette);
    return list;
}

QGroupBox* MakeGroup(const QString& name, const QString& caption, QWidget* content,
                     QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    if (content) layout->addWidget(content);
    return group;
}

QLineEdit* AddLabeledEdit(QBoxLayout* layout, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption);
    label->setObjectName(name + QStringLiteral("Label"));
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

}  // namespace corvane::gui
