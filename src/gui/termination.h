#pragma once

namespace corvane::gui {

class MainWindow;

// Ends the program the way "Exit" does when the system asks it to end (SIGTERM, SIGINT and
// SIGHUP on POSIX: a logout, Ctrl-C in a terminal), so that the settings are written.
void EndOnTerminationRequest(MainWindow& window);

}  // namespace corvane::gui
