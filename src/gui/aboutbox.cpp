/*
 * Builds the About box on the branded frame: a sunken line, a grid of two caption-and-value rows,
 * and a centred OK button. The constructor fills the values once through FillFigures. FillFigures
 * queries the platform's memory status and formats it with the two static text helpers. showEvent
 * centres the box each time it is shown.
 */
#include "gui/aboutbox.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <cmath>

#include "gui/brand.h"

namespace corvane::gui {
namespace {

// Makes one label of a row in black 15-pixel type, taking the first installed family of the list.
QLabel* MakeRowLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font;
    // Where the Windows font is missing, one of Arial's measure comes closest to its width.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(15);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

}  // namespace

// FramelessWindowHint drops the system title bar and border, so the branded frame is all that is
// drawn.
AboutBox::AboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Vantorel"));
    // A top band 65 high and a left band 148 wide leave a white main area of 369 x 297 for the
    // rows and the button.
    const BrandedFrame frame = BuildBrandedFrame(this, QSize(517, 362), 65, 148);
    frame.layout->setContentsMargins(10, 8, 10, 12);

    auto* line = new QFrame(frame.mainArea);
    line->setObjectName(QStringLiteral("Bevel1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    frame.layout->addSpacing(8);
    frame.layout->addWidget(line);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(4);
    // Column 0 takes all spare width, which keeps the values against the right edge.
    rows->setColumnStretch(0, 1);
    auto addRow = [&](int row, const QString& captionName, const QString& caption,
                      const QString& valueName) {
        QLabel* label = MakeRowLabel(captionName, caption, frame.mainArea);
        // A font wider than the designed one wraps the caption rather than cut it.
        label->setWordWrap(true);
        rows->addWidget(label, row, 0, Qt::AlignTop);
        QLabel* value = MakeRowLabel(valueName, {}, frame.mainArea);
        rows->addWidget(value, row, 1, Qt::AlignRight | Qt::AlignTop);
        return value;
    };
    m_physMem =
        addRow(0, QStringLiteral("Label1"), QStringLiteral("Physical Memory Available to Windows:"),
               QStringLiteral("PhysMem"));
    m_freeRes = addRow(1, QStringLiteral("Label2"), QStringLiteral("Memory in Use:"),
                       QStringLiteral("FreeRes"));
    frame.layout->addLayout(rows);
    frame.layout->addStretch();

    m_ok = new QPushButton(QStringLiteral("OK"), frame.mainArea);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_ok->setMinimumWidth(88);
    // Esc rejects a dialog and Enter presses its default button: both end here.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    frame.layout->addWidget(m_ok, 0, Qt::AlignHCenter);

    FillFigures();
}

QString AboutBox::PhysicalMemoryText(std::uint64_t totalBytes, const QLocale& locale) {
    // Rounds to the nearest kilobyte: 8,589,934,592 bytes give 8388608, written "8,388,608 KB" in
    // an English locale; 1,536 bytes give 2, and 511 bytes give 0.
    const auto kilobytes =
        static_cast<qlonglong>(std::llround(static_cast<double>(totalBytes) / 1024.0));
    // The pattern "#,###" writes no digit for zero.
    // Every locale's separator is written, also where the locale would leave it out (as "C"
    // does).
    QLocale grouping = locale;
    grouping.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString number = kilobytes == 0 ? QString() : grouping.toString(kilobytes);
    return number + QStringLiteral(" KB");
}

QString AboutBox::MemoryLoadText(int memoryLoad) {
    return QStringLiteral("%1 %").arg(memoryLoad);
}

void AboutBox::FillFigures() {
    // Queried only here, from the constructor, so the figures stay as they were when the box was
    // created.
    const platform::MemoryStatus status = platform::QueryMemoryStatus();
    // QLocale() is the application's default locale, so the separator follows that locale.
    m_physMem->setText(PhysicalMemoryText(status.totalPhysical, QLocale()));
    m_freeRes->setText(MemoryLoadText(status.memoryLoad));
}

void AboutBox::showEvent(QShowEvent* event) {
    // Centres after the base handler, on the box's own screen or else on the primary one.
    QDialog::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace corvane::gui
