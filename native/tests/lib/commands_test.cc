#include "lib/commands.h"

#include <set>

#include <gtest/gtest.h>

#include "lib_test_support.h"
#include "store/json_writer.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

using testing::call;

// Records what the commands did to the developer tools.
class FakeWindow : public WebViewWindow {
 public:
  Result<bool> is_devtools_open() override {
    if (fail_query) return Result<bool>::error("no inspector");
    return open;
  }
  void open_devtools() override { open = true; }
  void close_devtools() override { open = false; }

  bool open = false;
  bool fail_query = false;
};

class CommandsTest : public ::testing::Test {
 protected:
  std::string answer(std::string_view name, std::string_view args = "{}") { return call(context_, name, args); }

  testing::TempDir dir_;
  std::unique_ptr<PlanStore> store_ = testing::empty_store(dir_);
  Application app_{"Quorvel", "0.1.0", "com.quorvel.app",
                   [] { return Result<std::string>("/home/u/.local/share/com.quorvel.app"); }};
  FakeWindow window_;
  CommandContext context_{store_.get(), &app_, &window_};
};

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

constexpr std::string_view kNode1 =
    R"({"id":1,"parent_id":null,"order":0,"title":"Build","roles":[],"guesstimate_days":null,"note":null,)"
    R"("placed_at":null})";
constexpr std::string_view kTier =
    R"({"name":"Phase","short":"P","note":""})";
constexpr std::string_view kDefaultPrint =
    R"({"rows":"all","layout":"indent","density":"normal","tier":"code","days":"rollup","page_per_phase":false,)"
    R"("roles":true,"dates":true,"notes":true,"ticks":false,"milestones":true,"plan_note":true,"part":null,)"
    R"("stage":null,"who":null})";

// One successful call of every command, in a session that builds a plan.
TEST_F(CommandsTest, AnswersEveryCommandInCompactJson) {
  const std::string snapshot_data = "{\"nodes\":[" + std::string(kNode1) +
                                    "],\"milestones\":[],\"people\":[],\"tiers\":[" + std::string(kTier) +
                                    "],\"respect_weekends\":false,\"note\":\"\"}";
  const std::string out = dir_.file("out.txt");
  const struct {
    std::string_view name;
    std::string args, answer;
  } session[] = {
      {"app_info", "{}",
       R"(ok {"name":"Quorvel","version":"0.1.0","identifier":"com.quorvel.app",)"
       R"("data_dir":"/home/u/.local/share/com.quorvel.app","debug_build":false})"},
      {"list_nodes", "{}", "ok []"},
      {"create_node", R"({"parentId":null,"title":" Build "})", "ok " + std::string(kNode1)},
      {"create_node", R"({"parentId":1,"title":"Walls"})",
       R"(ok {"id":2,"parent_id":1,"order":0,"title":"Walls","roles":[],"guesstimate_days":null,"note":null,)"
       R"("placed_at":null})"},
      {"update_node",
       R"({"id":2,"title":"Walls","roles":["mason"],"guesstimateDays":2.5,"note":"brick","placedAt":"2026-03-02"})",
       R"(ok {"id":2,"parent_id":1,"order":0,"title":"Walls","roles":["mason"],"guesstimate_days":2.5,)"
       R"("note":"brick","placed_at":"2026-03-02"})"},
      {"move_node", R"({"id":2,"parentId":null,"index":5})",
       "ok [" + std::string(kNode1) +
           R"(,{"id":2,"parent_id":null,"order":1,"title":"Walls","roles":["mason"],"guesstimate_days":2.5,)"
           R"("note":"brick","placed_at":"2026-03-02"}])"},
      {"delete_node", R"({"id":2})", "ok [" + std::string(kNode1) + "]"},
      {"list_milestones", "{}", "ok []"},
      {"create_milestone", R"({"title":"Launch","date":"2026-04-01"})",
       R"(ok {"id":3,"title":"Launch","date":"2026-04-01"})"},
      {"update_milestone", R"({"id":3,"title":"Go live","date":"2026-04-02"})",
       R"(ok {"id":3,"title":"Go live","date":"2026-04-02"})"},
      {"delete_milestone", R"({"id":3})", "ok null"},
      {"list_people", "{}", "ok []"},
      {"create_person", R"({"name":"Ann"})", R"(ok {"id":4,"name":"Ann","roles":[],"blocks":[]})"},
      {"update_person", R"({"id":4,"name":"Ann","roles":["mason"],"blocks":[{"from":"2026-03-01","to":"2026-03-05"}]})",
       R"(ok {"id":4,"name":"Ann","roles":["mason"],"blocks":[{"from":"2026-03-01","to":"2026-03-05"}]})"},
      {"delete_person", R"({"id":4})", "ok null"},
      {"list_tiers", "{}", "ok []"},
      {"set_tiers", R"({"tiers":[{"name":"Phase","short":"P","note":""}]})", "ok [" + std::string(kTier) + "]"},
      {"list_snapshots", "{}", "ok []"},
      {"create_snapshot", R"({"label":"first"})",
       R"(ok {"id":5,"taken_at":1767225600000,"label":"first","data":)" + snapshot_data + "}"},
      {"rename_snapshot", R"({"id":5,"label":null})",
       R"(ok {"id":5,"taken_at":1767225600000,"label":null,"data":)" + snapshot_data + "}"},
      {"restore_snapshot", R"({"id":5})", "ok null"},
      {"delete_snapshot", R"({"id":5})", "ok null"},
      {"get_plan_note", "{}", R"(ok "")"},
      {"set_plan_note", R"({"note":" # Plan\n"})", R"(ok "# Plan")"},
      {"get_print_settings", "{}", "ok " + std::string(kDefaultPrint)},
      {"set_print_settings", R"({"settings":{"ticks":true}})",
       "ok " + std::string(kDefaultPrint).replace(kDefaultPrint.find("\"ticks\":false"), 13, "\"ticks\":true")},
      {"get_respect_weekends", "{}", "ok false"},
      {"set_respect_weekends", R"({"value":true})", "ok true"},
      {"get_auto_snapshot_on_restore", "{}", "ok true"},
      {"enable_auto_snapshot_on_restore", "{}", "ok true"},
      {"write_text_file", R"({"path":)" + json_string(out) + R"(,"contents":"h\u00e9llo\r\n"})", "ok null"},
      {"read_text_file", R"({"path":)" + json_string(out) + "}", "ok \"h\xC3\xA9llo\\r\\n\""},
      {"toggle_devtools", "{}", "ok null"},
      {"reset_app_state", "{}", "err reset_app_state is only available in debug builds"},
  };
  std::set<std::string_view> called;
  for (const auto& step : session) {
    EXPECT_EQ(answer(step.name, step.args), step.answer) << step.name << " " << step.args;
    called.insert(step.name);
  }
  EXPECT_TRUE(window_.open);

  // The export is the plan file's text, as a JSON string.
  const std::string plan_file = testing::read_file(dir_.file("plan.json"));
  EXPECT_EQ(answer("export_plan"), "ok " + json_string(plan_file));
  EXPECT_NE(plan_file.find("\"note\": \"# Plan\""), std::string::npos);
  EXPECT_EQ(answer("import_plan", R"({"json":"{\"next_id\":9}"})"), "ok null");
  EXPECT_EQ(answer("list_nodes"), "ok []");
  EXPECT_EQ(answer("create_milestone", R"({"title":"M","date":"2026-05-01"})"),
            R"(ok {"id":10,"title":"M","date":"2026-05-01"})");
  called.insert("export_plan");
  called.insert("import_plan");

  EXPECT_EQ(called.size(), 35u);
  for (std::string_view name : command_names()) EXPECT_EQ(called.count(name), 1u) << name;
}

TEST_F(CommandsTest, LeavesOtherNamesUnhandled) {
  for (std::string_view name : {"list_Nodes", "LIST_NODES", "list_nodes ", "", "plugin:dialog|open", "state"}) {
    EXPECT_EQ(answer(name), "unhandled") << name;
  }
  EXPECT_EQ(command_not_found("list_Nodes"), "Command list_Nodes not found");

  const std::vector<std::string_view> names = command_names();
  EXPECT_EQ(names.size(), 35u);
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 35u);
}

TEST_F(CommandsTest, RefusesCommandsWhoseInjectedArgumentIsMissing) {
  const CommandContext bare{nullptr, nullptr, nullptr};
  const std::string not_managed =
      "err state not managed for field `state` on command `list_nodes`. You must call `.manage()` before using "
      "this command";
  EXPECT_EQ(call(bare, "list_nodes", "{}"), not_managed);
  // The store is decoded before any keyed argument, and before reset_app_state's refusal.
  EXPECT_EQ(call(bare, "delete_node", "{}"),
            "err state not managed for field `state` on command `delete_node`. You must call `.manage()` before "
            "using this command");
  EXPECT_EQ(call(bare, "reset_app_state", "{}"),
            "err state not managed for field `state` on command `reset_app_state`. You must call `.manage()` "
            "before using this command");
  EXPECT_EQ(call(bare, "toggle_devtools", "{}"), "err current webview is not a WebviewWindow");
  // Commands without an injected argument need nothing from the shell.
  EXPECT_EQ(call(bare, "write_text_file", R"({"path":"x"})"),
            "err invalid args `contents` for command `write_text_file`: command write_text_file missing required key "
            "contents");
}

TEST_F(CommandsTest, TogglesTheDeveloperToolsOfTheCallingWindow) {
  EXPECT_EQ(answer("toggle_devtools"), "ok null");
  EXPECT_TRUE(window_.open);
  EXPECT_EQ(answer("toggle_devtools"), "ok null");
  EXPECT_FALSE(window_.open);
  window_.open = true;
  window_.fail_query = true;
  EXPECT_EQ(answer("toggle_devtools"), "ok null");
  EXPECT_TRUE(window_.open);
}

TEST_F(CommandsTest, ResetAppStateChangesNothing) {
  ASSERT_EQ(answer("create_node", R"({"title":"A"})").substr(0, 3), "ok ");
  const std::string before = testing::read_file(dir_.file("plan.json"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(answer("reset_app_state", R"({"confirm":true})"),
              "err reset_app_state is only available in debug builds");
  }
  EXPECT_EQ(testing::read_file(dir_.file("plan.json")), before);
  EXPECT_EQ(answer("list_nodes").substr(0, 10), "ok [{\"id\":");
}

TEST_F(CommandsTest, AnswersTheBodysMessageUnchanged) {
  EXPECT_EQ(answer("delete_node", R"({"id":42})"), "err no node with id 42");
  EXPECT_EQ(answer("create_person", R"({"name":"  "})"), "err name must not be empty");
  EXPECT_FALSE(testing::file_exists(dir_.file("plan.json")));
}

}  // namespace
}  // namespace quorvel
