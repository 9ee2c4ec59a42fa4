// corvane-run: the headless runner of a definition file's task.
#include "runner.h"

#include "platform/console.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    // The user's date, time and number formats for the protocol lines.
    std::setlocale(LC_ALL, "");
    corvane::platform::UseUtf8Console();
    corvane::cli::Options options;
    std::string error;
    if (!corvane::cli::ParseArguments(corvane::platform::ProgramArguments(argc, argv), options,
                                      error)) {
        std::fprintf(stderr, "corvane-run: %s\n%s", error.c_str(), corvane::cli::Usage().c_str());
        return corvane::cli::kExitUsage;
    }
    if (options.help) {
        std::fputs(corvane::cli::Usage().c_str(), stdout);
        return corvane::cli::kExitOk;
    }
    if (options.version) {
        std::fputs(corvane::cli::VersionText().c_str(), stdout);
        return corvane::cli::kExitOk;
    }
    // Someone is watching: show how far the execution is.
    if (corvane::platform::IsTerminal(stderr)) options.progress = true;
    return corvane::cli::Run(options);
}
