#include "platform/arguments.h"

namespace quorvel {

// The system hands the bytes over as the caller wrote them: UTF-8 in any
// sane locale, and paths are bytes here anyway.
std::vector<std::string> command_line_arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

}  // namespace quorvel
