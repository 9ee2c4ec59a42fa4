#include <QApplication>
#include <QPointer>

#include "gui/brand.h"
#include "gui/dialogs.h"
#include "gui/splash.h"
#include "gui/termination.h"
#include "platform/termination.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The splash window comes first of all windows: its five seconds run from here, through
    // the creation of the main window. It may be gone before it is ever shown.
    QPointer<corvane::gui::SplashWindow> splash = new corvane::gui::SplashWindow;

    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Halvorix"));
    QApplication::setWindowIcon(corvane::gui::ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));

    corvane::gui::QtDialogs dialogs;
    const QStringList arguments = QApplication::arguments();
    const int status = corvane::gui::RunMainWindow(
        dialogs, arguments.size() > 1 ? arguments.at(1) : QString(), [&splash] {
            if (splash) {
                splash->show();
                splash->raise();
            }
        });
    delete splash;
    corvane::platform::OnTerminationRequest({});
    return status;
}
