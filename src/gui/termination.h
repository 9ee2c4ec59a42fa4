#pragma once

#include <QString>
#include <functional>

namespace corvane::gui {

class Dialogs;
class MainWindow;

// Ends the program the way "Exit" does when the system asks it to end (SIGTERM, SIGINT and
// SIGHUP on POSIX: a logout, Ctrl-C in a terminal), so that the settings are written.
void EndOnTerminationRequest(MainWindow& window);

// The program's life between the application object and its end: the main window is made,
// StartUp runs with the command-line file, the window is shown (then `shown` runs) and the
// event loop runs until the program ends. Returns the exit status. A request to end that
// arrives while a message box of the start-up is open ends the program then and there.
int RunMainWindow(Dialogs& dialogs, const QString& commandLineFile,
                  const std::function<void()>& shown = {});

}  // namespace corvane::gui
