#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace corvane::platform {

// The program's command-line arguments after its name, as UTF-8. Windows reads them from the
// wide command line: argv holds them in the ANSI code page, which loses every character
// outside it. Elsewhere argv is taken as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Lets a console show the UTF-8 text that the program writes to stdout and stderr (Windows:
// the console's output code page, restored at exit; elsewhere there is nothing to do).
void UseUtf8Console();

// Whether the stream is a terminal (a console window), where a person reads what it shows.
bool IsTerminal(std::FILE* stream);

}  // namespace corvane::platform
