/*
 * Shows the splash window centred on screen for a fixed time. Its single-shot timer starts in the
 * constructor, so the time counts from creation rather than from showing; at timeout the window
 * hides and is destroyed.
 */
#include "gui/splash.h"

#include <QBoxLayout>
#include <QTimer>

#include "gui/brand.h"

namespace corvane::gui {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_displayTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("Opening"));
    const BrandedFrame frame = BuildBrandedFrame(this, QSize(492, 308), 62, 148);
    frame.layout->insertStretch(0);
    frame.layout->addStretch();

    m_displayTimer->setObjectName(QStringLiteral("Timer1"));
    m_displayTimer->setSingleShot(true);
    m_displayTimer->setInterval(kDisplayMilliseconds);
    connect(m_displayTimer, &QTimer::timeout, this, &SplashWindow::onDisplayTimeUp);
    m_displayTimer->start();
}

void SplashWindow::onDisplayTimeUp() {
    hide();
    // deleteLater rather than delete, because the call comes from this window's own timer signal.
    deleteLater();
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    CentreOnScreen(this);
}

}  // namespace corvane::gui
