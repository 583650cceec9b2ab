#include "shell/program.h"

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_identity.h"
#include "lib/command_context.h"
#include "lib/commands.h"
#include "lib/page_calls.h"
#include "lib/router.h"
#include "lib/setup.h"
#include "shell/packaged_page.h"
#include "shell/shell.h"
#include "store/plan_store.h"

namespace quorvel::shell {
namespace {

int fail(const std::string& message) {
  std::cerr << message << std::endl;
  return kSetupFailureExitCode;
}

}  // namespace

int run(const ProgramOptions& options) {
  const quorvel::Application app = quorvel_application();

  ShellConfig config;
  config.identifier = kIdentifier;
  // The browser view's storage (local storage: the page's language) lives in
  // the data directory beside plan.json; without one, start-up fails anyway.
  if (auto dir = app.data_dir(); dir.ok()) config.storage_dir = dir.value() + "/webview";
  config.window = WindowConfig{"main", "", 900, 640, "index.html"};
  config.files = options.page;
  config.window_icon_rgba = kWindowIcon;
  config.allow_automation = options.allow_automation;
  if (options.allow_automation) config.test_script = options.test_script;
  // Under automation nothing is handed to a browser unless the test asks.
  config.open_links = !options.allow_automation || options.open_links_under_automation;

  auto created = create_shell(std::move(config));
  if (!created.ok()) return fail("the shell application failed while running: " + created.error());
  DesktopShell& shell = *created.value();

  std::unique_ptr<PlanStore> store;
  // Written on the calls' thread, read once it has ended.
  std::optional<std::string> load_failure;
  const Router router(invoke_handler, &shell.dialogs());
  // Destroyed before the store and the router: a call being carried out finishes first.
  PageCalls calls(router, [&shell](std::function<void()> task) { shell.post(std::move(task)); });

  shell.set_setup([&]() -> Status {
    // The plan loads on the calls' thread while the page loads and paints:
    // a large plan takes a while to read, and the page's calls wait behind it.
    calls.run_first([&] {
      auto opened = open_plan_store(app.data_dir);
      if (!opened.ok()) {
        load_failure = setup_hook_error(opened.error());
        shell.post([&shell, text = *load_failure] { shell.end_with_failure(text); });
        return false;
      }
      store = std::move(opened).value();
      calls.set_context(CommandContext{store.get(), &app, nullptr});
      return true;
    });
    if (Window* main = shell.window("main")) return main->set_title(kProductName);
    return Status();
  });

  shell.set_page_call_handler(
      [&](Window& window, const CallSource& source, std::optional<std::string> request, Deliver deliver) {
        calls.receive(source, std::move(request), &window, std::move(deliver));
      });

  auto code = shell.run();
  // The window is gone, the calls it made are not: every one is carried out
  // and saved before the process ends.
  calls.finish();
  if (!code.ok()) return fail(failed_to_setup(code.error()));
  // The window was closed before the plan had loaded, and it did not.
  if (load_failure) return fail(failed_to_setup(*load_failure));
  return code.value();
}

}  // namespace quorvel::shell
