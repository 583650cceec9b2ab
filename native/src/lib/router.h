#ifndef QUORVEL_LIB_ROUTER_H_
#define QUORVEL_LIB_ROUTER_H_

#include <functional>
#include <optional>
#include <string_view>

#include "lib/answer.h"
#include "lib/args.h"
#include "lib/command_context.h"
#include "lib/dialogs.h"
#include "store/result.h"

// Where a page's call goes, shared by every backend, the headless runner and
// the tests: the shell's built-in operations as the window's capability
// grants them, then the program's commands, else "Command {name} not found".
namespace quorvel {

// The program's dispatcher: an answer for its own names, none for others.
using CommandHandler =
    std::function<std::optional<Answer>(std::string_view name, const Payload& args, const CommandContext& context)>;

// Receives the one answer to a call.
using Reply = std::function<void(Answer)>;

class Router {
 public:
  // `dialogs` may be null (no display): the dialog operations then answer
  // not_supported(). It must outlive the router.
  Router(CommandHandler commands, DialogFacility* dialogs);

  // Calls `reply` exactly once: before returning, or later for a dialog.
  void route(std::string_view name, const Payload& args, const CommandContext& context, Reply reply) const;

  // For callers without dialogs, whose every answer is immediate.
  // REQUIRES: constructed with null dialogs.
  Answer route_now(std::string_view name, const Payload& args, const CommandContext& context) const;

 private:
  void dialog(std::string_view name, const Payload& args, Reply reply) const;

  CommandHandler commands_;
  DialogFacility* dialogs_;
};

// The options of the dialog operations, decoded from their arguments
// ({"options": {...}} for open and save, {"message", "title", "kind"} for
// message). Failures are whole "invalid args …" texts.
Result<OpenDialogOptions> decode_open_options(const Payload& args);
Result<SaveDialogOptions> decode_save_options(const Payload& args);
Result<MessageDialogOptions> decode_message_options(const Payload& args);

}  // namespace quorvel

#endif  // QUORVEL_LIB_ROUTER_H_
