/*
 * Turns SIGINT, SIGTERM and SIGHUP into handler calls on an ordinary thread: the signal handler
 * writes the signal number as one byte into a pipe, and a detached thread reads that byte and
 * calls the current handler. The first call sets up the pipe, the thread and the signal actions.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace corvane::platform {
namespace {

int g_pipe[2] = {-1, -1};
std::mutex g_mutex;
std::function<void(int)> g_handler;

extern "C" void OnSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here: the waiting thread does the rest.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
}

void WaitForSignals() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = read(g_pipe[0], &byte, 1);
        if (n <= 0) continue;
        std::function<void(int)> handler;
        {
            std::lock_guard lock(g_mutex);
            // The handler is called from a copy, outside the lock, so it may itself install
            // another handler.
            handler = g_handler;
        }
        if (handler) handler(byte);
    }
}

}  // namespace

void OnTerminationRequest(std::function<void(int)> handler) {
    static std::once_flag once;
    {
        std::lock_guard lock(g_mutex);
        g_handler = std::move(handler);
    }
    std::call_once(once, [] {
        // The pipe must exist before the thread reads from it and before any signal writes to it.
        if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
        std::thread(WaitForSignals).detach();
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGHUP, &action, nullptr);
    });
}

}  // namespace corvane::platform
