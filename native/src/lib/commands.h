#ifndef QUORVEL_LIB_COMMANDS_H_
#define QUORVEL_LIB_COMMANDS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/answer.h"
#include "lib/args.h"
#include "lib/command_context.h"

namespace quorvel {

// The program's one command dispatcher. For one of the 35 command names
// (exact, case-sensitive) it decodes the arguments in the command's fixed
// order, calls the body and answers its compact JSON result or its message;
// for any other name it answers none, and the caller answers
// command_not_found(name). Never throws; the plan changes only through the
// body.
std::optional<Answer> invoke_handler(std::string_view name, const Payload& args,
                                     const CommandContext& context);

// "Command {name} not found".
std::string command_not_found(std::string_view name);

// The shell's texts for injected arguments it cannot supply.
std::string state_not_managed(std::string_view command);
std::string not_a_web_view_window();

// Whether the command takes the calling window (toggle_devtools), so must run
// on the thread that owns it.
bool uses_calling_window(std::string_view name);

// The 35 names, in the order of the command table.
std::vector<std::string_view> command_names();

}  // namespace quorvel

#endif  // QUORVEL_LIB_COMMANDS_H_
