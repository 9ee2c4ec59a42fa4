#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/termination.h"
#include "platform/termination.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Halvorix"));

    corvane::gui::QtDialogs dialogs;
    int status = 0;
    {
        corvane::gui::MainWindow window(dialogs);
        corvane::gui::EndOnTerminationRequest(window);
        const QStringList arguments = QApplication::arguments();
        window.FormCreate(arguments.size() > 1 ? arguments.at(1) : QString());
        window.showFirstTime();
        status = QApplication::exec();
    }  // the window's end runs FormDestroy
    corvane::platform::OnTerminationRequest({});
    return status;
}
