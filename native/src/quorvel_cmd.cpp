// quorvel-cmd: the program's start-up without a window, then its commands
// served over standard input and output, one JSON request a line (README).
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "lib/command_context.h"
#include "lib/commands.h"
#include "lib/router.h"
#include "lib/runner.h"
#include "lib/setup.h"
#include "platform/arguments.h"
#include "store/plan_store.h"

int main(int argc, char** argv) {
  using namespace quorvel;
#ifdef _WIN32
  // Answers end in "\n" alone, and a request's bytes arrive as sent.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);

  Application app = quorvel_application();
  // Tests give the runner a folder of their own: under wine the roaming
  // folder cannot be moved through the environment. A misspelt option must
  // not fall back to the user's real plan.
  const std::vector<std::string> args = command_line_arguments(argc, argv);
  if (args.size() == 2 && args[0] == "--data-dir") {
    app.data_dir = [dir = args[1]] { return Result<std::string>(dir); };
  } else if (!args.empty()) {
    std::cerr << "usage: quorvel-cmd [--data-dir DIR]" << std::endl;
    return 2;
  }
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
