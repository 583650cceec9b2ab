#ifndef QUORVEL_PLATFORM_ARGUMENTS_H_
#define QUORVEL_PLATFORM_ARGUMENTS_H_

#include <string>
#include <vector>

namespace quorvel {

// The program's command-line arguments after its own name, as UTF-8 text.
// On Windows they are read from the system in UTF-16, never from `argv`,
// which holds them in the ANSI code page with every other character lost.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_ARGUMENTS_H_
