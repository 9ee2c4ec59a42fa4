#include "gui/termination.h"

#include "gui/mainwindow.h"
#include "platform/termination.h"

#include <QCoreApplication>
#include <QPointer>

namespace corvane::gui {

void EndOnTerminationRequest(MainWindow& window) {
    QPointer<MainWindow> target(&window);
    platform::OnTerminationRequest([target](int) {
        // Runs on the platform's waiting thread: the application object outlives every window,
        // so the call is posted to it and the window is looked at only on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target] {
                if (target) target->ToolButton7Click();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace corvane::gui
