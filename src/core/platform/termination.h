#pragma once

#include <functional>

namespace corvane::platform {

// Calls the handler for every request to end the program from outside: SIGINT, SIGTERM and
// SIGHUP on POSIX, console control events on Windows. The handler runs on a thread of its
// own, never in signal context, so it may lock, allocate and post events. Installing a new
// handler replaces the old one.
void OnTerminationRequest(std::function<void(int signal)> handler);

}  // namespace corvane::platform
