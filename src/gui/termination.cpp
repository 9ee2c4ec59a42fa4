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
                if (target) target->EndProgram();
            },
            Qt::QueuedConnection);
    });
}

int RunMainWindow(Dialogs& dialogs, const QString& commandLineFile,
                  const std::function<void()>& shown) {
    MainWindow window(dialogs);
    EndOnTerminationRequest(window);
    window.StartUp(commandLineFile);
    // A request to end while a start-up message box was open ended only that box's event
    // loop; the main loop must not start after it.
    if (window.exitRequested()) return 0;
    window.showFirstTime();
    if (shown) shown();
    return QCoreApplication::exec();
}  // the window's end runs ShutDown

}  // namespace corvane::gui
