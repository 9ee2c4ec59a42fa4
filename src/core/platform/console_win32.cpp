/*
 * Reads the arguments from the wide command line and falls back to argv when that fails. The
 * console's output code page is switched to UTF-8 once, and the old page is restored at exit
 * through atexit.
 */
#include <io.h>

#include <cstdlib>

#include "platform/console.h"
#include "platform/win32.h"

namespace corvane::platform {
namespace {

// 0 means not saved yet, which is why a second UseUtf8Console call returns at once.
UINT g_outputCodePage = 0;

void RestoreConsole() {
    SetConsoleOutputCP(g_outputCodePage);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                        : std::vector<std::string>();
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

void UseUtf8Console() {
    if (g_outputCodePage != 0) return;
    g_outputCodePage = GetConsoleOutputCP();
    // A 0 page from GetConsoleOutputCP, or a page that is already UTF-8, leaves everything
    // unchanged.
    if (g_outputCodePage == 0 || g_outputCodePage == CP_UTF8) return;
    // The restore is registered only after the switch succeeds.
    if (SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsole);
}

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

}  // namespace corvane::platform
