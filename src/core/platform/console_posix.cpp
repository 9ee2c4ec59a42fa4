/*
 * Takes argv as it is, needs no console setup and asks isatty about the stream's descriptor.
 */
#include <unistd.h>

#include "platform/console.h"

namespace corvane::platform {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void UseUtf8Console() {}

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) == 1;
}

}  // namespace corvane::platform
