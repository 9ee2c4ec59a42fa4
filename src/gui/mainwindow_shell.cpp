// The window's handlers for the product's own windows and the desktop's file association.
#include <QCoreApplication>
#include <stdexcept>

#include "gui/aboutbox.h"
#include "gui/convert.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "platform/registration.h"

namespace corvane::gui {

void MainWindow::onAbout() {
    AboutBox box(this);
    m_dialogs.exec(box);
}

void MainWindow::RegisterFileType() {
    try {
        if (platform::RegisterFileType(ToUtf8(QCoreApplication::applicationFilePath())))
            setRegistrationDone(true);
    } catch (const std::runtime_error& e) {
        // A value that could not be written: the next start tries again.
        m_dialogs.error(this, FromUtf8(e.what()));
    }
}

}  // namespace corvane::gui
