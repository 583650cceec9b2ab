#include "shell/program.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_identity.h"
#include "lib/command_context.h"
#include "lib/commands.h"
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

  auto created = create_application(std::move(config));
  if (!created.ok()) return fail("the shell application failed while running: " + created.error());
  shell::Application& shell = *created.value();

  std::unique_ptr<PlanStore> store;
  Router router(invoke_handler, &shell.dialogs());

  shell.set_setup([&]() -> Status {
    auto opened = open_plan_store(app.data_dir);
    if (!opened.ok()) return Status::error(opened.error());
    store = std::move(opened).value();
    if (Window* main = shell.window("main")) return main->set_title(kProductName);
    return Status();
  });

  shell.set_page_call_handler([&](Window& window, std::string_view text, std::unique_ptr<Responder> responder) {
    auto request = parse_page_request(text);
    if (!request.ok()) return responder->send(Answer::failure(request.error()));
    const CommandContext context{store.get(), &app, &window};
    // The dialog answers later; the responder travels with the reply.
    std::shared_ptr<Responder> shared(std::move(responder));
    router.route(request.value().cmd, Payload(request.value().args), context,
                 [shared](Answer answer) { shared->send(answer); });
  });

  auto code = shell.run();
  if (!code.ok()) return fail(code.error());
  return code.value();
}

}  // namespace quorvel::shell
