#ifndef QUORVEL_SHELL_SHELL_H_
#define QUORVEL_SHELL_SHELL_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/command_context.h"
#include "lib/dialogs.h"
#include "lib/page_calls.h"
#include "shell/packaged_files.h"
#include "store/result.h"

// What the program needs of a desktop web-view shell: one window with a
// browser view showing the packaged page, the page's calls carried in as text
// and their answers carried out, native dialogs, the window title and
// developer tools. Everything else of a call is the portable PageCalls.
// Backends live in sibling folders (gtk/); nothing here names their types.
namespace quorvel::shell {

struct WindowConfig {
  std::string label = "main";
  std::string title;  // the shell's default until the setup step replaces it
  int width = 900;    // logical pixels
  int height = 640;
  std::string page = "index.html";
};

struct ShellConfig {
  std::string identifier;   // names the browser view's storage
  std::string storage_dir;  // where local storage persists; empty keeps none
  WindowConfig window;
  PackagedFiles files{nullptr, 0};
  const unsigned char* window_icon_rgba = nullptr;  // 32 x 32 straight RGBA
  // Lets a WebDriver session take over the window. Only test programs set it.
  bool allow_automation = false;
  std::string test_script;  // injected after the bridge; test programs only
  // Whether a link to a web address is handed to the desktop's browser; the
  // test program does so only when asked, so that no browser starts by chance.
  bool open_links = true;
};

class Window : public WebViewWindow {
 public:
  virtual const std::string& label() const = 0;
  virtual Status set_title(const std::string& title) = 0;
};

// A page's call: where it came from, the text it posted (none when it posted
// something else) and how its answer goes back, from `window`'s view.
using PageCallHandler =
    std::function<void(Window& window, const CallSource& source, std::optional<std::string> request,
                       Deliver deliver)>;

// Runs before any page call is served; a failure ends the event loop.
using SetupStep = std::function<Status()>;

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;

  // The backend's own name ("webkitgtk"), which the page shows in its
  // header: the bridge script hands it over beside the command call.
  virtual std::string_view name() const = 0;

  virtual void set_setup(SetupStep setup) = 0;
  virtual void set_page_call_handler(PageCallHandler handler) = 0;

  // The window with `label`, or null (before the ready signal, or no such window).
  virtual Window* window(std::string_view label) = 0;
  virtual DialogFacility& dialogs() = 0;

  // Queues `task` to run on the event loop's thread, after the tasks queued
  // before it; callable from any thread. Tasks queued once the loop has
  // ended never run.
  virtual void post(std::function<void()> task) = 0;

  // Ends the event loop as a start-up failure: run() answers `text`. On the
  // event loop's thread.
  virtual void end_with_failure(std::string text) = 0;

  // Runs the event loop on this thread: creates the window, runs the setup
  // step, then serves events until the window is closed. Answers the loop's
  // exit code, or the start-up failure's text: the shell's own when the
  // window cannot be created, else the setup step's as it returned it.
  virtual Result<int> run() = 0;
};

// The backend of this platform. Fails when the window system is unavailable.
Result<std::unique_ptr<DesktopShell>> create_shell(ShellConfig config);

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_SHELL_H_
