// The command runner as a process: start-up, the line protocol, exit codes.
// Each test gives it a data directory of its own, never the user's.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_support.h"
#include "store/json_writer.h"
#include "support/child_process.h"
#include "support/os_errors.h"
#include "support/scoped_env.h"

namespace quorvel {
namespace {

const std::string kRunner = std::string(QUORVEL_BIN_DIR) + "/" + testing::program_file("quorvel-cmd");

// quorvel-cmd serving the plan in `data_dir`.
class Runner : public testing::ChildProcess {
 public:
  explicit Runner(const std::string& data_dir) : ChildProcess(kRunner, {"--data-dir", data_dir}) {}
  explicit Runner(const std::vector<std::string>& args) : ChildProcess(kRunner, args) {}

  std::string ask(std::string_view request) {
    send(std::string(request) + "\n");
    return read_line();
  }
};

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(RunnerProcessTest, ServesASessionAndSavesThePlan) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  Runner runner(data_dir);
  // Each answer comes back before the next request is written.
  EXPECT_EQ(runner.ask(R"({"cmd":"app_info","args":{}})"),
            R"({"ok":{"name":"Quorvel","version":"0.1.0","identifier":"com.quorvel.app","data_dir":)" +
                json_string(data_dir) + R"(,"debug_build":false}})");
  EXPECT_TRUE(testing::file_exists(data_dir));
  EXPECT_FALSE(testing::file_exists(data_dir + "/plan.json"));
  EXPECT_EQ(runner.ask(R"({"cmd":"create_node","args":{"parentId":null,"title":"Build"}})"),
            R"({"ok":{"id":1,"parent_id":null,"order":0,"title":"Build","roles":[],"guesstimate_days":null,)"
            R"("note":null,"placed_at":null}})");
  EXPECT_EQ(runner.ask(R"({"cmd":"create_node","args":{"parentId":1.0,"title":"Walls"}})"),
            R"({"err":"invalid args `parentId` for command `create_node`: invalid type: floating point `1.0`, )"
            R"(expected i64"})");
  EXPECT_EQ(runner.ask(R"({"cmd":"list_Nodes","args":{}})"), R"({"err":"Command list_Nodes not found"})");
  EXPECT_EQ(runner.ask(R"({"cmd":"toggle_devtools","args":{}})"),
            R"({"err":"current webview is not a WebviewWindow"})");
  EXPECT_EQ(runner.ask("{\"cmd\": \"set_plan_note\""),
            R"({"err":"invalid request: EOF while parsing an object at line 1 column 23"})");
  runner.send(
      "{\"cmd\":\"set_plan_note\",\"args\":{\"note\":\"Caf\\u00e9 \\\"q\\\"\"}}\n"
      "{\"cmd\":\"set_respect_weekends\",\"args\":{\"value\":true}}\n");
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "{\"ok\":\"Caf\xC3\xA9 \\\"q\\\"\"}\n{\"ok\":true}\n");
  EXPECT_EQ(runner.error_output(), "");
  EXPECT_EQ(runner.wait(), 0);

  const std::string plan = testing::read_file(data_dir + "/plan.json");
  EXPECT_EQ(plan.substr(0, 44), "{\n  \"next_id\": 1,\n  \"nodes\": [\n    {\n      \"");
  EXPECT_NE(plan.find("\n  \"respect_weekends\": true,\n  \"note\": \"Caf\xC3\xA9 \\\"q\\\"\",\n"), std::string::npos);
  EXPECT_EQ(plan.back(), '}');

  // A second run starts from the saved plan.
  Runner again(data_dir);
  EXPECT_EQ(again.ask(R"({"cmd":"get_plan_note"})"), "{\"ok\":\"Caf\xC3\xA9 \\\"q\\\"\"}");
  again.close_input();
  EXPECT_EQ(again.wait(), 0);
  EXPECT_EQ(testing::read_file(data_dir + "/plan.json"), plan);
}

// Half of a pasted emoji in a title: that request is refused, naming the
// fault, and the edits before and after it are carried out and saved.
TEST(RunnerProcessTest, ALoneSurrogateRefusesOnlyItsRequest) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  Runner runner(data_dir);
  EXPECT_EQ(runner.ask(R"({"cmd":"create_node","args":{"parentId":null,"title":"A"}})").substr(0, 14),
            R"({"ok":{"id":1,)");
  EXPECT_EQ(
      runner.ask(R"({"cmd":"update_node","args":{"id":1,"title":"a\ud800b","roles":[],"guesstimateDays":2}})"),
      R"({"err":"invalid request: lone leading surrogate in hex escape at line 1 column 52"})");
  EXPECT_EQ(runner.ask(R"({"cmd":"update_node","args":{"id":1,"title":"a\ud83d\ude00b","roles":[]}})").substr(0, 57),
            "{\"ok\":{\"id\":1,\"parent_id\":null,\"order\":0,\"title\":\"a\xF0\x9F\x98\x80" "b\"");
  runner.close_input();
  EXPECT_EQ(runner.wait(), 0);
  EXPECT_NE(testing::read_file(data_dir + "/plan.json").find("\"title\": \"a\xF0\x9F\x98\x80" "b\""), std::string::npos);
}

TEST(RunnerProcessTest, ExitsAtOnceOnEmptyInput) {
  testing::TempDir home;
  Runner runner(home.file("com.quorvel.app"));
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.wait(), 0);
  EXPECT_FALSE(testing::file_exists(home.file("com.quorvel.app/plan.json")));
}

// Starts the runner on a plan.json holding `plan`, sends `command`: it answers
// nothing, says why on its error stream, exits with 101 and leaves the file be.
void expect_refused_start(const std::string& plan, const std::string& command, const std::string& why) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  ASSERT_TRUE(std::filesystem::create_directory(data_dir));
  testing::write_file(data_dir + "/plan.json", plan);

  Runner runner(data_dir);
  runner.send(command + "\n");
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.error_output(), "Failed to setup app: error encountered during setup hook: " + data_dir +
                                       "/plan.json is corrupt: " + why + "\n");
  EXPECT_EQ(runner.wait(), 101);
  EXPECT_EQ(testing::read_file(data_dir + "/plan.json"), plan);
}

TEST(RunnerProcessTest, RefusesToStartWithACorruptPlan) {
  expect_refused_start("{\"nodes\": [{\"id\": 1}]}", "{\"cmd\":\"list_nodes\"}",
                       "missing field `order` at line 1 column 20");
}

// Nodes in a circle would be out of sight and out of every total.
TEST(RunnerProcessTest, RefusesToStartWithAPlanThatBreaksItsRules) {
  expect_refused_start(R"({"nodes": [{"id": 1, "parent_id": 2, "order": 0, "title": "a", "roles": []},)"
                       R"( {"id": 2, "parent_id": 1, "order": 0, "title": "b", "roles": []}]})",
                       "{\"cmd\":\"create_node\",\"args\":{\"parentId\":null,\"title\":\"x\"}}",
                       "the parent links of node 1 form a cycle");
}

TEST(RunnerProcessTest, RefusesToStartWhenAFileBlocksTheDataDirectory) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  testing::write_file(data_dir, "not a directory");

  Runner runner(data_dir);
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.error_output(), "Failed to setup app: error encountered during setup hook: could not create " +
                                       data_dir + ": " + os_error_text(testing::kFileInTheWay) + "\n");
  EXPECT_EQ(runner.wait(), 101);
  EXPECT_EQ(testing::read_file(data_dir), "not a directory");
}

TEST(RunnerProcessTest, RefusesArgumentsItDoesNotKnow) {
  testing::TempDir home;
  const std::vector<std::string> cases[] = {
      {"--data-dir"},
      {"--datadir", home.file("app")},
      {"--data-dir", home.file("app"), "more"},
      {home.file("plan.json")},
  };
  for (const auto& args : cases) {
    Runner runner(args);
    runner.send("{\"cmd\":\"create_node\",\"args\":{\"parentId\":null,\"title\":\"x\"}}\n");
    runner.close_input();
    EXPECT_EQ(runner.rest_of_output(), "") << args[0];
    EXPECT_EQ(runner.error_output(), "usage: quorvel-cmd [--data-dir DIR]\n") << args[0];
    EXPECT_EQ(runner.wait(), 2) << args[0];
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 0);
}

// The folder named on the command line is the one the plan is saved in,
// whatever its script; Windows hands a program's arguments over in UTF-16.
TEST(RunnerProcessTest, SavesIntoAFolderNamedOutsideAscii) {
  const struct {
    std::string_view folder, title;
  } cases[] = {
      {"caf\xC3\xA9", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65"},                                // café, Crème brûlée
      {"\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x80\xD0\xB5\xD0\xB5\xD0\xB7\xD0\xB4"},  // план, Переезд
  };
  for (const auto& c : cases) {
    testing::TempDir home;
    const std::string data_dir = home.file(c.folder);
    Runner runner(data_dir);
    EXPECT_EQ(runner.ask(R"({"cmd":"app_info","args":{}})"),
              R"({"ok":{"name":"Quorvel","version":"0.1.0","identifier":"com.quorvel.app","data_dir":)" +
                  json_string(data_dir) + R"(,"debug_build":false}})")
        << c.folder;
    EXPECT_EQ(runner.ask(R"({"cmd":"create_node","args":{"parentId":null,"title":)" + json_string(c.title) + "}}"),
              R"({"ok":{"id":1,"parent_id":null,"order":0,"title":)" + json_string(c.title) +
                  R"(,"roles":[],"guesstimate_days":null,"note":null,"placed_at":null}})")
        << c.folder;
    runner.close_input();
    EXPECT_EQ(runner.error_output(), "") << c.folder;
    EXPECT_EQ(runner.wait(), 0) << c.folder;

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testing::fs_path(home.path()))) {
      names.push_back(testing::utf8_of(entry.path().filename()));
    }
    EXPECT_EQ(names, std::vector<std::string>{std::string(c.folder)});
    const std::string plan = testing::read_file(data_dir + "/plan.json");
    EXPECT_NE(plan.find("\"title\": " + json_string(c.title) + ",\n"), std::string::npos) << plan;

    // A second run reads the title back from that folder's file.
    Runner again(data_dir);
    const std::string listed = again.ask(R"({"cmd":"list_nodes","args":{}})");
    EXPECT_TRUE(listed.starts_with(R"({"ok":[{"id":1,"parent_id":null,"order":0,"title":)" + json_string(c.title)))
        << listed;
    again.close_input();
    EXPECT_EQ(again.wait(), 0) << c.folder;
  }
}

#ifndef _WIN32
// Without the option the runner finds the data directory as the program does.
TEST(RunnerProcessTest, FindsTheDataDirectoryAsTheProgramDoes) {
  testing::TempDir home;
  const testing::ScopedEnv xdg("XDG_DATA_HOME", home.path().c_str());
  Runner runner(std::vector<std::string>{});
  EXPECT_EQ(runner.ask(R"({"cmd":"create_node","args":{"parentId":null,"title":"Build"}})").substr(0, 12),
            R"({"ok":{"id":)");
  runner.close_input();
  EXPECT_EQ(runner.wait(), 0);
  EXPECT_TRUE(testing::file_exists(home.file("com.quorvel.app/plan.json")));
}
#endif

}  // namespace
}  // namespace quorvel
