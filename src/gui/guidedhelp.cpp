/*
 * Lays five hint boxes over the Task page's editor panel, one per step of composing a task, taken
 * in order from the kHints table. The boxes are created hidden as children of the panel; the help
 * button's clicks show or hide them all together. While they show, GuidedHelp filters the resize,
 * move and show events of the panel and of the step controls and re-places every box, each centred
 * on its step's controls and kept inside the panel. HintBox::fit shrinks a caption's font to the
 * width available, and AccessCaptionHtml turns a caption's '&' marker into an underlined
 * character.
 */
#include "gui/guidedhelp.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include "gui/taskpage.h"
#include "gui/widgets.h"

namespace corvane::gui {
namespace {

// The depth of the painted bevel, also used as the label's margin inside the frame.
constexpr int kBevel = 2;
constexpr int kLinePixels = 22;     // the height of a line of a caption
constexpr int kSmallestPixels = 9;  // the smallest font a caption shrinks to

struct HintSpec {
    const char* panel;
    const char* label;
    const char* caption;
    int width;
    int height;
};

// Entry i is box i and matches steps[i] in PlaceBoxes; the sizes are the designed ones in pixels.
constexpr std::array<HintSpec, GuidedHelp::kBoxes> kHints = {{
    {"Panel11", "Label3", "Step &1: Define the task and select the options to be performed", 223,
     88},
    {"Panel12", "Label4", "Step &2: Select the source directory", 223, 62},
    {"Panel13", "Label5", "Step &3: Select the target directory", 223, 62},
    {"Panel14", "Label6", "Step &4: Press Add to add the task to the list", 431, 37},
    {"Panel15", "Label7", "Step &5: Save the task list", 223, 40},
}};

// The rectangle of `widget` in the coordinates of `ancestor`.
QRect RectIn(const QWidget* widget, const QWidget* ancestor) {
    // The widget's top-left is mapped through its parents; the size stays as it is.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

}  // namespace

// Example: "Step &1: A&&B" becomes "Step <u>1</u>: A&amp;B"; a lone '&' at the very end stays as a
// plain, escaped '&'.
QString AccessCaptionHtml(const QString& caption) {
    QString html;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == QLatin1Char('&') && i + 1 < caption.size()) {
            // Moves i past the marker, so the marked character is not output a second time.
            const QString next = QString(caption[++i]).toHtmlEscaped();
            html += caption[i] == QLatin1Char('&') ? next : QStringLiteral("<u>%1</u>").arg(next);
        } else {
            html += QString(c).toHtmlEscaped();
        }
    }
    return html;
}

HintBox::HintBox(const QString& name, const QString& labelName, const QString& caption, QSize size,
                 QWidget* parent)
    : QFrame(parent), m_label(new QLabel(this)), m_caption(caption), m_size(size) {
    setObjectName(name);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Clicks pass through the box to the control it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // Both colours come from the application palette, so the box matches the platform's tooltips.
    colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(colours);

    m_label->setObjectName(labelName);
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(AccessCaptionHtml(caption));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_label->font();
    font.setBold(true);
    // Starts at the full line height; fit() lowers it when the caption does not fit.
    font.setPixelSize(kLinePixels);
    m_label->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBevel, kBevel, kBevel, kBevel);
    layout->addWidget(m_label);
    resize(size);
    // Hidden until the help button is checked.
    hide();
}

QSize HintBox::fit(int width) {
    // Frame and bevel on both sides: with the one-pixel plain frame, 2 * (1 + 2) = 6 pixels.
    const int edge = 2 * (frameWidth() + kBevel);
    QFont font = m_label->font();
    int pixels = kLinePixels;
    auto fits = [&] {
        font.setPixelSize(pixels);
        m_label->setFont(font);
        // Both the font's own line height and the wrapped caption's height have to stay within
        // bounds.
        return QFontMetrics(font).height() <= kLinePixels &&
               m_label->heightForWidth(width - edge) <= m_size.height() - edge;
    };
    while (!fits() && pixels > kSmallestPixels) --pixels;
    // The height never falls below the designed one; for example, if at 9 pixels the label needs
    // 70 pixels in a 62-pixel box with a 6-pixel edge, the box becomes 76 high.
    const QSize size(width,
                     std::max(m_size.height(), m_label->heightForWidth(width - edge) + edge));
    resize(size);
    return size;
}

void HintBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int border = frameWidth();
    // A raised bevel drawn just inside the frame line.
    qDrawShadePanel(&painter, rect().adjusted(border, border, -border, -border), palette(), false,
                    kBevel);
}

// Owned by the page, so it goes when the page does; the boxes themselves belong to the editor
// panel.
GuidedHelp::GuidedHelp(TaskPage& page) : QObject(&page), m_page(page) {
    QWidget* panel = page.editorPanel();
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const HintSpec& hint = kHints[i];
        m_boxes[i] =
            new HintBox(QString::fromLatin1(hint.panel), QString::fromLatin1(hint.label),
                        QString::fromLatin1(hint.caption), QSize(hint.width, hint.height), panel);
    }
    // clicked is used, not toggled, so a programmatic setChecked does not reach this slot, which
    // is why DeactivateHelp calls it itself.
    connect(page.helpButton(), &QToolButton::clicked, this, &GuidedHelp::onHelpButtonToggled);

    // The boxes stand over controls of several layouts; they move when any of these does.
    for (QWidget* watched :
         {panel, static_cast<QWidget*>(page.kindGroup()),
          static_cast<QWidget*>(page.backupOptions()), static_cast<QWidget*>(page.sourceTree()),
          static_cast<QWidget*>(page.targetTree()), static_cast<QWidget*>(page.addTaskButton()),
          static_cast<QWidget*>(page.previewLabel()), static_cast<QWidget*>(page.saveTaskButton())})
        watched->installEventFilter(this);
}

bool GuidedHelp::hintsShown() const {
    // The boxes are always shown and hidden together, so box 0 speaks for all of them.
    return !m_boxes[0]->isHidden();
}

void GuidedHelp::onHelpButtonToggled() {
    const bool show = m_page.helpButton()->isChecked();
    // Placed before they are shown, so they never appear at a stale position.
    if (show) PlaceBoxes();
    for (HintBox* box : m_boxes) {
        box->setVisible(show);
        // Raised over sibling controls that would otherwise draw above them.
        if (show) box->raise();
    }
}

void GuidedHelp::DeactivateHelp() {
    m_page.helpButton()->setChecked(false);  // emits no clicked()
    onHelpButtonToggled();
}

bool GuidedHelp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            // Hidden boxes are not moved; they are placed anew when shown.
            if (hintsShown()) PlaceBoxes();
            break;
        default:
            break;
    }
    // Only observes; every event still reaches its widget.
    return QObject::eventFilter(watched, event);
}

void GuidedHelp::PlaceBoxes() {
    QWidget* panel = m_page.editorPanel();
    const QRect bounds = panel->rect();

    // The tool bar's buttons from "Save as..." to the last one shown.
    QRect buttons = RectIn(m_page.saveTaskButton(), panel);
    // Only direct children of the tool bar that are visible and lie right of "Save as..." join the
    // union.
    for (const QToolButton* button :
         m_page.saveTaskButton()->parentWidget()->findChildren<QToolButton*>(
             QString(), Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(panel) && button->x() > buttons.x())
            buttons |= RectIn(button, panel);

    // The order follows kHints, so steps[i] is the area of box i.
    const QRect steps[kBoxes] = {
        RectIn(m_page.kindGroup(), panel) | RectIn(m_page.backupOptions(), panel),
        RectIn(m_page.sourceTree(), panel),
        RectIn(m_page.targetTree(), panel),
        RectIn(m_page.addTaskButton(), panel) | RectIn(m_page.addMyDocsButton(), panel) |
            RectIn(m_page.previewLabel(), panel),
        buttons,
    };
    for (int i = 0; i < kBoxes; ++i) {
        HintBox* box = m_boxes[static_cast<size_t>(i)];
        // A panel narrower than the designed width narrows the box, and fit() then shrinks its
        // font.
        const int width = std::min(kHints[static_cast<size_t>(i)].width, bounds.width());
        QRect place(QPoint(0, 0), box->fit(width));
        place.moveCenter(steps[i].center());
        // Over the buttons the hint would hide "Save as..." itself: it stands beside them, at
        // the top of the tool bar, as long as there is room.
        if (i == kBoxes - 1) place.moveTopLeft(QPoint(steps[i].right() + 8, steps[i].top()));
        // A tree shows its chosen folder in its middle: the hint keeps clear of it.
        if (i == 1 || i == 2) place.moveBottom(steps[i].bottom() - 8);
        // Right is clamped before left and bottom before top, so in a panel smaller than the box
        // the box keeps to the top-left corner.
        if (place.right() > bounds.right()) place.moveRight(bounds.right());
        if (place.left() < bounds.left()) place.moveLeft(bounds.left());
        if (place.bottom() > bounds.bottom()) place.moveBottom(bounds.bottom());
        if (place.top() < bounds.top()) place.moveTop(bounds.top());
        box->setGeometry(place);
    }
}

}  // namespace corvane::gui
