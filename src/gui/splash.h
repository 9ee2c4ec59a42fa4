#pragma once

#include <QWidget>

class QTimer;

namespace corvane::gui {

struct BrandedFrame;

// The splash window: borderless, 492 x 308, centred and on top of other windows. Its timer
// runs for 5000 ms from the window's creation and then destroys the window; nothing else
// closes it, a click included.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDisplayMilliseconds = 5000;

    explicit SplashWindow(QWidget* parent = nullptr);

    QTimer* displayTimer() const { return m_displayTimer; }

public slots:
    // Destroys the splash window (later, once control is back in the event loop).
    void onDisplayTimeUp();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer* m_displayTimer;
};

}  // namespace corvane::gui
