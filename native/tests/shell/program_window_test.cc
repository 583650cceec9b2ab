// The real program under a display (xvfb-run in CI): its window, its
// start-up failures and its exit codes.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Status, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kExitTimeout = std::chrono::seconds(20);

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The program started with its own XDG folders and its standard error in a file.
class Program {
 public:
  Program(const fs::path& base, std::vector<std::string> args = {}, bool with_display = true)
      : stderr_path_(base / "stderr.txt") {
    std::vector<std::string> env_strings = {"XDG_DATA_HOME=" + (base / "data").string(),
                                            "XDG_CACHE_HOME=" + (base / "cache").string(),
                                            "XDG_CONFIG_HOME=" + (base / "config").string()};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry(*e);
      const bool display = entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0;
      if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0 &&
          entry.rfind("XDG_CONFIG_HOME=", 0) != 0 && (with_display || !display)) {
        env_strings.push_back(entry);
      }
    }
    std::vector<char*> env;
    for (auto& s : env_strings) env.push_back(s.data());
    env.push_back(nullptr);

    std::string program = std::string(QUORVEL_BIN_DIR) + "/quorvel";
    std::vector<char*> argv = {program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }

  ~Program() {
    if (!exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
  }

  pid_t pid() const { return pid_; }

  // The exit code, or none when the program is still running at the deadline.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout) {
    if (exit_code_) return exit_code_;
    pollfd p{pidfd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    int status = 0;
    waitpid(pid_, &status, 0);
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
  }

  std::string stderr_text() const { return read_all(stderr_path_); }

 private:
  fs::path stderr_path_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> exit_code_;
};

// Watches the display for the program's top-level window by its title.
class Display {
 public:
  Display() : display_(XOpenDisplay(nullptr)) {
    // Windows come and go while we look; a vanished one is no error.
    XSetErrorHandler(+[](::Display*, XErrorEvent*) { return 0; });
  }
  ~Display() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  // Waits for a top-level window of `pid` titled `title`; returns it or 0.
  Window wait_for_window(pid_t pid, const std::string& title, std::chrono::seconds timeout) {
    const ::Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask);
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (Window w = find(root, pid, title)) return w;
      // Any change of the tree or of a window's properties is worth a look.
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      poll(&p, 1, 100);
      while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        if (e.type == CreateNotify) XSelectInput(display_, e.xcreatewindow.window, PropertyChangeMask);
      }
    }
    return 0;
  }

  std::pair<int, int> size(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(display_, w, &a);
    return {a.width, a.height};
  }

  // What a window manager sends when the user clicks the close button.
  void request_close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &e);
    XFlush(display_);
  }

 private:
  std::optional<std::string> text_property(Window w, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display_, name, False);
    if (XGetWindowProperty(display_, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success ||
        data == nullptr) {
      return std::nullopt;
    }
    std::string out(reinterpret_cast<char*>(data), count * static_cast<unsigned long>(format / 8));
    XFree(data);
    return out;
  }

  // Format-32 properties arrive as longs, whatever their wire size.
  std::optional<long> pid_of(Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom atom = XInternAtom(display_, "_NET_WM_PID", False);
    if (XGetWindowProperty(display_, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
      return std::nullopt;
    }
    std::optional<long> pid;
    if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
    return pid;
  }

  Window find(Window root, pid_t pid, const std::string& title) {
    ::Window parent, root_out;
    ::Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display_, root, &root_out, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && found == 0; ++i) {
      XSelectInput(display_, children[i], PropertyChangeMask);
      if (pid_of(children[i]) != pid) continue;
      if (text_property(children[i], "_NET_WM_NAME") == title) found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  ::Display* display_;
};

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quorvel-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ / "data");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path data_dir() const { return base_ / "data" / "com.quorvel.app"; }

  fs::path base_;
};

TEST_F(ProgramWindowTest, FirstStartOpensTheWindowAndClosingEndsWithZero) {
  Display display;
  ASSERT_TRUE(display.ok()) << "no display: run under xvfb-run";
  // An argument naming another plan file changes nothing.
  write_all(base_ / "other.json", "not a plan");
  Program program(base_, {(base_ / "other.json").string()});

  const Window window = display.wait_for_window(program.pid(), "Quorvel", kStartTimeout);
  ASSERT_NE(window, 0u) << program.stderr_text();
  EXPECT_EQ(display.size(window), std::make_pair(900, 640));
  EXPECT_TRUE(fs::is_directory(data_dir()));
  EXPECT_FALSE(fs::exists(data_dir() / "plan.json"));

  display.request_close(window);
  EXPECT_EQ(program.wait_exit(kExitTimeout), 0);
  EXPECT_FALSE(fs::exists(data_dir() / "plan.json"));
  EXPECT_EQ(program.stderr_text().find("Failed"), std::string::npos);
}

TEST_F(ProgramWindowTest, StartUpFailuresExitWith101AndTheirMessage) {
  struct Case {
    const char* name;
    std::string prepare_path;  // relative to base_
    std::string content;
    std::string message;
  };
  const std::string dir = data_dir().string();
  const Case cases[] = {
      {"corrupt plan.json", "data/com.quorvel.app/plan.json", "{\"next_id\": \"x\"}",
       "Failed to setup app: error encountered during setup hook: " + dir +
           "/plan.json is corrupt: invalid type: string \"x\", expected i64 at line 1 column 15\n"},
      {"plan.json with one id twice", "data/com.quorvel.app/plan.json",
       R"({"people": [{"id": 3, "name": "A", "roles": [], "blocks": []},)"
       R"( {"id": 3, "name": "B", "roles": [], "blocks": []}]})",
       "Failed to setup app: error encountered during setup hook: " + dir +
           "/plan.json is corrupt: the id 3 is used more than once\n"},
      {"data directory blocked by a file", "data/com.quorvel.app", "in the way",
       "Failed to setup app: error encountered during setup hook: could not create " + dir +
           ": File exists (os error 17)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base_ / "data");
    fs::create_directories((base_ / c.prepare_path).parent_path());
    write_all(base_ / c.prepare_path, c.content);

    Program program(base_);
    EXPECT_EQ(program.wait_exit(kExitTimeout), 101);
    EXPECT_EQ(program.stderr_text(), c.message);
    EXPECT_EQ(read_all(base_ / c.prepare_path), c.content);
  }
}

TEST_F(ProgramWindowTest, WithoutADisplayExitsWith101) {
  Program program(base_, {}, /*with_display=*/false);
  EXPECT_EQ(program.wait_exit(kExitTimeout), 101);
  EXPECT_EQ(program.stderr_text(), "the shell application failed while running: cannot open the display\n");
  EXPECT_FALSE(fs::exists(data_dir()));
}

}  // namespace
