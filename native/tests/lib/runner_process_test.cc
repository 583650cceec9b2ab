// The command runner as a process: start-up, the line protocol, exit codes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_support.h"

extern char** environ;

namespace quorvel {
namespace {

const std::string kRunner = std::string(QUORVEL_BIN_DIR) + "/quorvel-cmd";

// quorvel-cmd with XDG_DATA_HOME set, its three standard streams piped.
class Runner {
 public:
  explicit Runner(const std::string& data_home) {
    // A runner that failed start-up has closed its input; writing to it must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string_view(*e).substr(0, 14) != "XDG_DATA_HOME=") env_strings.push_back(*e);
    }
    env_strings.push_back("XDG_DATA_HOME=" + data_home);
    std::vector<char*> env;
    for (std::string& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);
    std::string program = kRunner;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data()) != 0) {
      ADD_FAILURE() << "could not start " << kRunner;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    to_ = in[1];
    from_ = out[0];
    err_ = err[0];
  }

  ~Runner() {
    close_input();
    if (pid_ > 0) wait();
    ::close(from_);
    ::close(err_);
  }

  void send(std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(to_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      // A runner that failed start-up may be gone already; its output tells the rest.
      if (n < 0 && errno == EPIPE) return;
      if (n <= 0) {
        ADD_FAILURE() << "write failed";
        return;
      }
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // One answer line without its line break; blocks until the runner writes it.
  std::string read_line() {
    std::string line;
    char c;
    while (::read(from_, &c, 1) == 1) {
      if (c == '\n') return line;
      line += c;
    }
    return line + "<EOF>";
  }

  std::string ask(std::string_view request) {
    send(std::string(request) + "\n");
    return read_line();
  }

  void close_input() {
    if (to_ >= 0) ::close(to_);
    to_ = -1;
  }

  // The rest of standard output, then of standard error, then the exit code.
  std::string rest_of_output() { return drain(from_); }
  std::string error_output() { return drain(err_); }

  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  static std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1, err_ = -1;
};

TEST(RunnerProcessTest, ServesASessionAndSavesThePlan) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  Runner runner(home.path());
  // Each answer comes back before the next request is written.
  EXPECT_EQ(runner.ask(R"({"cmd":"app_info","args":{}})"),
            R"({"ok":{"name":"Quorvel","version":"0.1.0","identifier":"com.quorvel.app","data_dir":")" + data_dir +
                R"(","debug_build":false}})");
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
  Runner again(home.path());
  EXPECT_EQ(again.ask(R"({"cmd":"get_plan_note"})"), "{\"ok\":\"Caf\xC3\xA9 \\\"q\\\"\"}");
  again.close_input();
  EXPECT_EQ(again.wait(), 0);
  EXPECT_EQ(testing::read_file(data_dir + "/plan.json"), plan);
}

TEST(RunnerProcessTest, ExitsAtOnceOnEmptyInput) {
  testing::TempDir home;
  Runner runner(home.path());
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.wait(), 0);
  EXPECT_FALSE(testing::file_exists(home.file("com.quorvel.app/plan.json")));
}

TEST(RunnerProcessTest, RefusesToStartWithACorruptPlan) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  ASSERT_EQ(::mkdir(data_dir.c_str(), 0755), 0);
  const std::string corrupt = "{\"nodes\": [{\"id\": 1}]}";
  testing::write_file(data_dir + "/plan.json", corrupt);

  Runner runner(home.path());
  runner.send("{\"cmd\":\"list_nodes\"}\n");
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.error_output(), "Failed to setup app: error encountered during setup hook: " + data_dir +
                                       "/plan.json is corrupt: missing field `order` at line 1 column 20\n");
  EXPECT_EQ(runner.wait(), 101);
  EXPECT_EQ(testing::read_file(data_dir + "/plan.json"), corrupt);
}

TEST(RunnerProcessTest, RefusesToStartWhenAFileBlocksTheDataDirectory) {
  testing::TempDir home;
  const std::string data_dir = home.file("com.quorvel.app");
  testing::write_file(data_dir, "not a directory");

  Runner runner(home.path());
  runner.close_input();
  EXPECT_EQ(runner.rest_of_output(), "");
  EXPECT_EQ(runner.error_output(), "Failed to setup app: error encountered during setup hook: could not create " +
                                       data_dir + ": File exists (os error 17)\n");
  EXPECT_EQ(runner.wait(), 101);
  EXPECT_EQ(testing::read_file(data_dir), "not a directory");
}

}  // namespace
}  // namespace quorvel
