#ifndef QUORVEL_LIB_CAPABILITY_H_
#define QUORVEL_LIB_CAPABILITY_H_

#include <string>
#include <string_view>
#include <vector>

// The window's one capability, "default": which of the shell's built-in
// operations (names starting with "plugin:") the page of window "main" may
// call. The program's own commands need no grant.
namespace quorvel {

enum class Grant {
  kNone,         // not granted: refused with not_allowed()
  kUnsupported,  // granted, but this shell does not offer it: not_supported()
  kDialog,       // granted and carried out by the dialog facility
};

// Whether `name` addresses a built-in operation rather than a command.
bool is_builtin_operation(std::string_view name);

Grant capability_grant(std::string_view name);

// The granted operation names, in the capability's order (95).
const std::vector<std::string_view>& granted_operations();

// "{name} not allowed"
std::string not_allowed(std::string_view name);
// "{name} is not supported by this shell"
std::string not_supported(std::string_view name);

}  // namespace quorvel

#endif  // QUORVEL_LIB_CAPABILITY_H_
