// What a command-line program needs from the system beyond the standard library.
#pragma once

#include <string>
#include <vector>

namespace cme {

// The program's arguments after its own name, in UTF-8. On Windows they are read from the
// wide-character command line: argv holds them in the ANSI code page, which loses letters.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Standard output and error take bytes as they are: on Windows no CR is put before each line
// feed, so a program writes the same bytes there as elsewhere.
void UseBinaryStandardStreams();

}  // namespace cme
