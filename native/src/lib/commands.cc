#include "lib/commands.h"

#include <exception>
#include <utility>

#include "lib/app_commands.h"
#include "store/json_writer.h"
#include "store/plan_json.h"
#include "store/plan_store.h"

namespace quorvel {
namespace {

// The argument the shell injects before any keyed one.
enum class Injected { kNone, kStore, kApplication, kWindow };

// One call with its injected argument already present.
struct Call {
  ArgReader args;
  const CommandContext& context;

  PlanStore& store() const { return *context.store; }
  const Application& app() const { return *context.app; }
  WebViewWindow& window() const { return *context.window; }
};

template <typename T>
Answer answer_json(const Result<T>& result) {
  if (!result.ok()) return Answer::failure(result.error());
  return Answer::success(to_compact_json(result.value()));
}

Answer answer_null(const Status& status) {
  if (!status.ok()) return Answer::failure(status.message());
  return Answer::success("null");
}

template <typename T>
Answer refused(const Result<T>& failed) {
  return Answer::failure(failed.error());
}

// Nodes.

Answer list_nodes(const Call& call) { return answer_json(call.store().list_nodes()); }

Answer create_node(const Call& call) {
  auto parent_id = call.args.optional_id("parentId");
  if (!parent_id.ok()) return refused(parent_id);
  auto title = call.args.text("title");
  if (!title.ok()) return refused(title);
  return answer_json(call.store().create_node(parent_id.value(), std::move(title).value()));
}

Answer update_node(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  auto title = call.args.text("title");
  if (!title.ok()) return refused(title);
  auto roles = call.args.text_list("roles");
  if (!roles.ok()) return refused(roles);
  auto guesstimate_days = call.args.optional_number("guesstimateDays");
  if (!guesstimate_days.ok()) return refused(guesstimate_days);
  auto note = call.args.optional_text("note");
  if (!note.ok()) return refused(note);
  auto placed_at = call.args.optional_text("placedAt");
  if (!placed_at.ok()) return refused(placed_at);
  return answer_json(call.store().update_node(id.value(), std::move(title).value(), std::move(roles).value(),
                                              guesstimate_days.value(), std::move(note).value(),
                                              std::move(placed_at).value()));
}

Answer delete_node(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  return answer_json(call.store().delete_node(id.value()));
}

Answer move_node(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  auto parent_id = call.args.optional_id("parentId");
  if (!parent_id.ok()) return refused(parent_id);
  auto index = call.args.index("index");
  if (!index.ok()) return refused(index);
  return answer_json(call.store().move_node(id.value(), parent_id.value(), index.value()));
}

// Milestones.

Answer list_milestones(const Call& call) { return answer_json(call.store().list_milestones()); }

Answer create_milestone(const Call& call) {
  auto title = call.args.text("title");
  if (!title.ok()) return refused(title);
  auto date = call.args.text("date");
  if (!date.ok()) return refused(date);
  return answer_json(call.store().create_milestone(std::move(title).value(), std::move(date).value()));
}

Answer update_milestone(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  auto title = call.args.text("title");
  if (!title.ok()) return refused(title);
  auto date = call.args.text("date");
  if (!date.ok()) return refused(date);
  return answer_json(
      call.store().update_milestone(id.value(), std::move(title).value(), std::move(date).value()));
}

Answer delete_milestone(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  return answer_null(call.store().delete_milestone(id.value()));
}

// People.

Answer list_people(const Call& call) { return answer_json(call.store().list_people()); }

Answer create_person(const Call& call) {
  auto name = call.args.text("name");
  if (!name.ok()) return refused(name);
  return answer_json(call.store().create_person(std::move(name).value()));
}

Answer update_person(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  auto name = call.args.text("name");
  if (!name.ok()) return refused(name);
  auto roles = call.args.text_list("roles");
  if (!roles.ok()) return refused(roles);
  auto blocks = call.args.date_range_list("blocks");
  if (!blocks.ok()) return refused(blocks);
  return answer_json(call.store().update_person(id.value(), std::move(name).value(), std::move(roles).value(),
                                                std::move(blocks).value()));
}

Answer delete_person(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  return answer_null(call.store().delete_person(id.value()));
}

// Tiers.

Answer list_tiers(const Call& call) { return answer_json(call.store().list_tiers()); }

Answer set_tiers(const Call& call) {
  auto tiers = call.args.tier_list("tiers");
  if (!tiers.ok()) return refused(tiers);
  return answer_json(call.store().set_tiers(std::move(tiers).value()));
}

// Snapshots.

Answer list_snapshots(const Call& call) {
  Result<std::string> list = call.store().list_snapshots_json();
  if (!list.ok()) return Answer::failure(list.error());
  return Answer::success(std::move(list).value());
}

Answer create_snapshot(const Call& call) {
  auto label = call.args.optional_text("label");
  if (!label.ok()) return refused(label);
  return answer_json(call.store().create_snapshot(std::move(label).value()));
}

Answer rename_snapshot(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  auto label = call.args.optional_text("label");
  if (!label.ok()) return refused(label);
  return answer_json(call.store().rename_snapshot(id.value(), std::move(label).value()));
}

Answer delete_snapshot(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  return answer_null(call.store().delete_snapshot(id.value()));
}

Answer restore_snapshot(const Call& call) {
  auto id = call.args.id("id");
  if (!id.ok()) return refused(id);
  return answer_null(call.store().restore_snapshot(id.value()));
}

// Settings.

Answer get_plan_note(const Call& call) { return answer_json(call.store().get_plan_note()); }

Answer set_plan_note(const Call& call) {
  auto note = call.args.text("note");
  if (!note.ok()) return refused(note);
  return answer_json(call.store().set_plan_note(std::move(note).value()));
}

Answer get_print_settings(const Call& call) { return answer_json(call.store().get_print_settings()); }

Answer set_print_settings(const Call& call) {
  auto settings = call.args.print_settings("settings");
  if (!settings.ok()) return refused(settings);
  return answer_json(call.store().set_print_settings(std::move(settings).value()));
}

Answer get_respect_weekends(const Call& call) { return answer_json(call.store().get_respect_weekends()); }

Answer set_respect_weekends(const Call& call) {
  auto value = call.args.flag("value");
  if (!value.ok()) return refused(value);
  return answer_json(call.store().set_respect_weekends(value.value()));
}

Answer get_auto_snapshot_on_restore(const Call& call) {
  return answer_json(call.store().get_auto_snapshot_on_restore());
}

Answer enable_auto_snapshot_on_restore(const Call& call) {
  return answer_json(call.store().enable_auto_snapshot_on_restore());
}

// Import and export.

Answer export_plan(const Call& call) { return answer_json(call.store().export_plan()); }

Answer import_plan(const Call& call) {
  auto json = call.args.text("json");
  if (!json.ok()) return refused(json);
  return answer_null(call.store().import_plan(json.value()));
}

// The application's own.

Answer app_info(const Call& call) { return answer_json(quorvel::app_info(call.app())); }

Answer read_text_file(const Call& call) {
  auto path = call.args.text("path");
  if (!path.ok()) return refused(path);
  return answer_json(quorvel::read_text_file(path.value()));
}

Answer write_text_file(const Call& call) {
  auto path = call.args.text("path");
  if (!path.ok()) return refused(path);
  auto contents = call.args.text("contents");
  if (!contents.ok()) return refused(contents);
  return answer_null(quorvel::write_text_file(path.value(), contents.value()));
}

Answer toggle_devtools(const Call& call) {
  quorvel::toggle_devtools(call.window());
  return Answer::success("null");
}

Answer reset_app_state(const Call&) { return answer_null(quorvel::reset_app_state()); }

struct Command {
  std::string_view name;
  Injected injected;
  Answer (*body)(const Call&);
};

// In the order of the command contract.
constexpr Command kCommands[] = {
    {"app_info", Injected::kApplication, app_info},
    {"list_nodes", Injected::kStore, list_nodes},
    {"create_node", Injected::kStore, create_node},
    {"update_node", Injected::kStore, update_node},
    {"delete_node", Injected::kStore, delete_node},
    {"move_node", Injected::kStore, move_node},
    {"list_milestones", Injected::kStore, list_milestones},
    {"create_milestone", Injected::kStore, create_milestone},
    {"update_milestone", Injected::kStore, update_milestone},
    {"delete_milestone", Injected::kStore, delete_milestone},
    {"list_people", Injected::kStore, list_people},
    {"create_person", Injected::kStore, create_person},
    {"update_person", Injected::kStore, update_person},
    {"delete_person", Injected::kStore, delete_person},
    {"list_tiers", Injected::kStore, list_tiers},
    {"set_tiers", Injected::kStore, set_tiers},
    {"list_snapshots", Injected::kStore, list_snapshots},
    {"create_snapshot", Injected::kStore, create_snapshot},
    {"rename_snapshot", Injected::kStore, rename_snapshot},
    {"delete_snapshot", Injected::kStore, delete_snapshot},
    {"restore_snapshot", Injected::kStore, restore_snapshot},
    {"get_plan_note", Injected::kStore, get_plan_note},
    {"set_plan_note", Injected::kStore, set_plan_note},
    {"get_print_settings", Injected::kStore, get_print_settings},
    {"set_print_settings", Injected::kStore, set_print_settings},
    {"get_respect_weekends", Injected::kStore, get_respect_weekends},
    {"set_respect_weekends", Injected::kStore, set_respect_weekends},
    {"get_auto_snapshot_on_restore", Injected::kStore, get_auto_snapshot_on_restore},
    {"enable_auto_snapshot_on_restore", Injected::kStore, enable_auto_snapshot_on_restore},
    {"export_plan", Injected::kStore, export_plan},
    {"import_plan", Injected::kStore, import_plan},
    {"read_text_file", Injected::kNone, read_text_file},
    {"write_text_file", Injected::kNone, write_text_file},
    {"toggle_devtools", Injected::kWindow, toggle_devtools},
    {"reset_app_state", Injected::kStore, reset_app_state},
};

// The shell's refusal when it cannot supply the command's injected argument.
std::optional<std::string> missing_injected(const Command& command, const CommandContext& context) {
  switch (command.injected) {
    case Injected::kNone:
      return std::nullopt;
    case Injected::kStore:
      if (context.store == nullptr) return state_not_managed(command.name);
      return std::nullopt;
    case Injected::kApplication:
      // The running application always exists in the shell; a caller without one is a wiring fault.
      if (context.app == nullptr) return state_not_managed(command.name);
      return std::nullopt;
    case Injected::kWindow:
      if (context.window == nullptr) return not_a_web_view_window();
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string state_not_managed(std::string_view command) {
  return "state not managed for field `state` on command `" + std::string(command) +
         "`. You must call `.manage()` before using this command";
}

std::string not_a_web_view_window() { return "current webview is not a WebviewWindow"; }

bool uses_calling_window(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return command.injected == Injected::kWindow;
  }
  return false;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  return names;
}

std::optional<Answer> invoke_handler(std::string_view name, const Payload& args,
                                     const CommandContext& context) {
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    if (auto refusal = missing_injected(command, context)) return Answer::failure(std::move(*refusal));
    // Nothing may escape into the shell's event loop; an allocation failure
    // is the one exception the bodies can still meet.
    try {
      return command.body(Call{ArgReader(command.name, args), context});
    } catch (const std::exception& e) {
      return Answer::failure(e.what());
    }
  }
  return std::nullopt;
}

}  // namespace quorvel
