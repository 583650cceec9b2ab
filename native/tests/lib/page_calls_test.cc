#include "lib/page_calls.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/app_page.h"
#include "store/json_value.h"

namespace quorvel {
namespace {

// The event loop, run by the test's own thread.
class Loop {
 public:
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }

  // Runs tasks until `done` holds.
  void run_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

class FakeWindow : public WebViewWindow {
 public:
  Result<bool> is_devtools_open() override { return false; }
  void open_devtools() override {}
  void close_devtools() override {}
};

constexpr CallSource kFromThePage{"quorvel://localhost/index.html", true};

class PageCallsTest : public ::testing::Test {
 protected:
  // Answers each name with itself, noting the thread it ran on; "wait" holds
  // the worker until the loop lets it go.
  std::optional<Answer> command(std::string_view name) {
    {
      std::lock_guard lock(mutex_);
      ran_.emplace_back(name);
      on_loop_.push_back(std::this_thread::get_id() == loop_thread_);
    }
    if (name == "wait") {
      std::unique_lock lock(mutex_);
      release_.wait(lock, [this] { return released_; });
    }
    if (name == "nope") return std::nullopt;
    return Answer::success("\"" + std::string(name) + "\"");
  }

  void receive(CallSource source, std::optional<std::string> request) {
    calls_.receive(source, std::move(request), &window_, [this](std::string text) {
      EXPECT_EQ(std::this_thread::get_id(), loop_thread_);
      answers_.push_back(std::move(text));
    });
  }
  void receive(std::string_view cmd) { receive(kFromThePage, R"({"cmd":")" + std::string(cmd) + R"("})"); }
  void run_until_answered(std::size_t n) {
    loop_.run_until([&] { return answers_.size() >= n; });
  }

  const std::thread::id loop_thread_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  std::vector<std::string> ran_;
  std::vector<bool> on_loop_;
  std::vector<std::string> answers_;
  FakeWindow window_;
  Loop loop_;
  const Router router_{[this](std::string_view name, const Payload&, const CommandContext&) { return command(name); },
                       nullptr};
  PageCalls calls_{router_, [this](std::function<void()> task) { loop_.post(std::move(task)); }};
};

TEST_F(PageCallsTest, CarriesCallsOutInOrderOffTheLoopExceptWindowCalls) {
  receive("wait");
  receive("list_nodes");
  receive("toggle_devtools");
  receive("plugin:dialog|open");
  receive("nope");
  receive("create_node");
  // receive() has returned while the first call still runs: the loop is free.
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  release_.notify_all();
  run_until_answered(6);
  EXPECT_EQ(ran_, (std::vector<std::string>{"wait", "list_nodes", "toggle_devtools", "nope", "create_node"}));
  EXPECT_EQ(on_loop_, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_EQ(answers_, (std::vector<std::string>{
                          R"({"ok":"wait"})",
                          R"({"ok":"list_nodes"})",
                          R"({"ok":"toggle_devtools"})",
                          R"({"err":"plugin:dialog|open is not supported by this shell"})",
                          R"({"err":"Command nope not found"})",
                          R"({"ok":"create_node"})",
                      }));
}

TEST_F(PageCallsTest, RefusesCallersAndRequestsBeforeAnyCommand) {
  receive({"quorvel://localhost/index.html", false}, R"({"cmd":"a"})");
  receive({"http://127.0.0.1/", true}, R"({"cmd":"b"})");
  receive(kFromThePage, std::nullopt);
  receive(kFromThePage, "{");
  receive(kFromThePage, R"({"cmd":4})");
  run_until_answered(5);
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(answers_, (std::vector<std::string>{
                          R"({"err":"calls are accepted only from the app's own page"})",
                          R"({"err":"calls are accepted only from the app's own page"})",
                          R"({"err":"invalid request: expected the JSON text of an object {\"cmd\": NAME, \"args\": {...}}"})",
                          R"({"err":"invalid request: EOF while parsing an object at line 1 column 1"})",
                          R"({"err":"invalid request: \"cmd\" must be a command name as a string"})",
                      }));
}

TEST_F(PageCallsTest, RunsTheFirstTaskBeforeAnyCall) {
  calls_.run_first([this] {
    std::lock_guard lock(mutex_);
    ran_.emplace_back("load the plan");
    return true;
  });
  receive("list_nodes");
  run_until_answered(1);
  EXPECT_EQ(ran_, (std::vector<std::string>{"load the plan", "list_nodes"}));
}

TEST(PageCallsStartTest, AFailedFirstTaskEndsEveryCall) {
  Loop loop;
  std::vector<std::string> ran;
  const Router router([&](std::string_view name, const Payload&, const CommandContext&) -> std::optional<Answer> {
    ran.emplace_back(name);
    return Answer::success("null");
  }, nullptr);
  FakeWindow window;
  {
    PageCalls calls(router, [&](std::function<void()> task) { loop.post(std::move(task)); });
    std::promise<void> failed;
    calls.run_first([&] {
      failed.set_value();
      return false;
    });
    failed.get_future().wait();
    calls.receive(kFromThePage, R"({"cmd":"list_nodes"})", &window, [](std::string) {});
  }
  EXPECT_TRUE(ran.empty());
}

// The window closed with calls still queued: the loop has ended, so the
// window call waiting for it never runs, but every call received is still
// carried out, in order, before the calls' thread ends.
TEST(PageCallsEndTest, CarriesOutEveryCallReceivedBeforeItEnds) {
  Loop loop;  // never run again: the window has closed
  std::vector<std::string> ran;
  const Router router([&](std::string_view name, const Payload& args, const CommandContext&) -> std::optional<Answer> {
    const JsonValue* n = args.json() != nullptr ? args.json()->find("n") : nullptr;
    ran.push_back(std::string(name) + (n != nullptr ? " " + std::to_string(n->as_int()) : ""));
    return Answer::success("null");
  }, nullptr);
  FakeWindow window;
  std::vector<std::string> expected;
  {
    PageCalls calls(router, [&](std::function<void()> task) { loop.post(std::move(task)); });
    calls.receive(kFromThePage, R"({"cmd":"toggle_devtools"})", &window, [](std::string) {});
    for (int i = 0; i < 100; ++i) {
      calls.receive(kFromThePage, R"({"cmd":"create_node","args":{"n":)" + std::to_string(i) + "}}", &window,
                    [](std::string) {});
      expected.push_back("create_node " + std::to_string(i));
    }
  }
  EXPECT_EQ(ran, expected);
}

TEST(AppPageTest, KnowsTheAppsOwnAddresses) {
  const struct {
    std::string_view uri;
    bool app, web;
  } cases[] = {
      {"quorvel://localhost", true, false},
      {"quorvel://localhost/index.html", true, false},
      {"quorvel://localhost/help/en/images/a.png", true, false},
      {"quorvel://localhost.evil/", false, false},
      {"quorvel://localhostx", false, false},
      {"quorvel://other/", false, false},
      {"http://localhost/", false, true},
      {"https://example.com/a", false, true},
      {"mailto:a@example.com", false, true},
      {"javascript:alert(1)", false, false},
      {"file:///etc/hostname", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_app_address(c.uri), c.app) << c.uri;
    EXPECT_EQ(is_web_address(c.uri), c.web) << c.uri;
  }
  EXPECT_EQ(app_address("index.html"), "quorvel://localhost/index.html");
}

TEST(AppPageTest, ShowsOnlyThePageItself) {
  constexpr std::string_view kPage = "quorvel://localhost/index.html";
  const struct {
    std::string_view uri;
    bool gesture;
    Navigation navigation;
  } cases[] = {
      {"quorvel://localhost/index.html", false, Navigation::kLoad},
      {"quorvel://localhost/index.html#top", false, Navigation::kLoad},
      // A relative link in a note, or a script's own redirect, would replace the app.
      {"quorvel://localhost/notes.md", true, Navigation::kIgnore},
      {"quorvel://localhost/nope", false, Navigation::kIgnore},
      {"quorvel://localhost/", true, Navigation::kIgnore},
      {"quorvel://localhost/index.html?x=1", true, Navigation::kIgnore},
      {"quorvel://localhost/index.htmlx", true, Navigation::kIgnore},
      {"https://example.com/", true, Navigation::kOpenOutside},
      {"mailto:a@example.com", true, Navigation::kOpenOutside},
      {"https://example.com/", false, Navigation::kIgnore},
      {"javascript:alert(1)", true, Navigation::kIgnore},
      {"file:///etc/hostname", true, Navigation::kIgnore},
      {"data:text/html,x", true, Navigation::kIgnore},
      {"", true, Navigation::kIgnore},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.uri, kPage, c.gesture), c.navigation) << c.uri;
}

TEST(AppPageTest, BridgeKeysAreFreshHexDigits) {
  const std::string a = new_bridge_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(new_bridge_key(), a);
}

}  // namespace
}  // namespace quorvel
