#ifndef QUORVEL_SHELL_GTK_FILE_PATTERNS_H_
#define QUORVEL_SHELL_GTK_FILE_PATTERNS_H_

#include <string>
#include <string_view>

namespace quorvel::shell {

// The glob that matches files ending in "." and `extension` in any letter
// case ("json" -> "*.[jJ][sS][oO][nN]"): GTK 3 file filters are
// case-sensitive. Characters that are special in a glob stay as they are.
std::string any_case_pattern(std::string_view extension);

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_GTK_FILE_PATTERNS_H_
