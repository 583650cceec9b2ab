#include "shell/gtk/file_patterns.h"

namespace quorvel::shell {

std::string any_case_pattern(std::string_view extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      pattern += c;
      continue;
    }
    const char lower = static_cast<char>(c | 0x20);
    pattern += '[';
    pattern += lower;
    pattern += static_cast<char>(lower & ~0x20);
    pattern += ']';
  }
  return pattern;
}

}  // namespace quorvel::shell
