#include <csignal>
#include <mutex>

#include "platform/termination.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

std::mutex g_mutex;
std::function<void(int)> g_handler;

// Windows runs this on a thread of its own. After a close, logoff or shutdown event the
// process is ended as soon as the routine returns, so it waits here and lets the program end
// itself; the system's own timeout still applies.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    int signal = SIGTERM;
    if (event == CTRL_C_EVENT)
        signal = SIGINT;
    else if (event == CTRL_BREAK_EVENT)
        signal = SIGBREAK;
    std::function<void(int)> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (!handler) return FALSE;
    handler(signal);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void OnTerminationRequest(std::function<void(int)> handler) {
    static std::once_flag once;
    {
        std::lock_guard lock(g_mutex);
        g_handler = std::move(handler);
    }
    std::call_once(once, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

}  // namespace corvane::platform
