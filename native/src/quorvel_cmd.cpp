// quorvel-cmd: the program's start-up without a window, then its commands
// served over standard input and output, one JSON request a line (README).
#include <iostream>

#include "lib/command_context.h"
#include "lib/commands.h"
#include "lib/router.h"
#include "lib/runner.h"
#include "lib/setup.h"
#include "store/plan_store.h"

int main() {
  using namespace quorvel;
  std::ios::sync_with_stdio(false);

  const Application app = quorvel_application();
  auto store = open_plan_store(app.data_dir);
  if (!store.ok()) {
    std::cerr << failed_to_setup(setup_hook_error(store.error())) << std::endl;
    return kSetupFailureExitCode;
  }

  // No window: toggle_devtools answers that the caller is not a web-view window,
  // and the dialog operations that they are not supported here.
  const CommandContext context{store.value().get(), &app, nullptr};
  const Router router(invoke_handler, nullptr);
  serve_requests(std::cin, std::cout, [&](std::string_view name, const Payload& args) {
    return router.route_now(name, args, context);
  });
  return 0;
}
