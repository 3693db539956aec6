// The command line's terminal: its arguments, its standard streams and Ctrl-C.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// The program's arguments as UTF-8, the program's name left out. On Windows they are read
// from the wide command line: `argv` holds them in the system code page, which cannot hold
// every file name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error pass the program's bytes unchanged (no LF becomes CR LF) and a
// console shows them as UTF-8. Call once, early in main.
void PrepareStandardStreams();

bool IsTerminal(std::FILE* stream);
// The width of the terminal that `stream` writes to; 80 when it is not known.
int TerminalColumns(std::FILE* stream);

// The first Ctrl-C sets `requested`; a second one ends the program at once. `requested`
// must live as long as the program.
void CancelOnInterrupt(std::atomic<bool>& requested);
