#ifndef QUORVEL_SHELL_SHELL_H_
#define QUORVEL_SHELL_SHELL_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lib/answer.h"
#include "lib/command_context.h"
#include "lib/dialogs.h"
#include "shell/packaged_files.h"
#include "store/result.h"

// What the program needs of a desktop web-view shell: one window with a
// browser view showing the packaged page, the page's calls with one
// responder each, native dialogs, the window title and developer tools.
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
};

class Window : public WebViewWindow {
 public:
  virtual const std::string& label() const = 0;
  virtual Status set_title(const std::string& title) = 0;
};

// Sends the one answer of a page's call back to that page.
class Responder {
 public:
  virtual ~Responder() = default;
  // The envelope text (router's answer_envelope). Called once.
  virtual void send(const Answer& answer) = 0;
};

// A page's call: the JSON text it posted, from `window`'s own page.
using PageCallHandler =
    std::function<void(Window& window, std::string_view request, std::unique_ptr<Responder> responder)>;

// Runs before any page call is served; a failure ends the event loop.
using SetupStep = std::function<Status()>;

class Application {
 public:
  virtual ~Application() = default;

  virtual void set_setup(SetupStep setup) = 0;
  virtual void set_page_call_handler(PageCallHandler handler) = 0;

  // The window with `label`, or null (before the ready signal, or no such window).
  virtual Window* window(std::string_view label) = 0;
  virtual DialogFacility& dialogs() = 0;

  // Runs the event loop on this thread: creates the window, runs the setup
  // step, then serves events until the window is closed. Answers the loop's
  // exit code, or the start-up failure's text ("Failed to setup app: …").
  virtual Result<int> run() = 0;
};

// The backend of this platform. Fails when the window system is unavailable.
Result<std::unique_ptr<Application>> create_application(ShellConfig config);

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_SHELL_H_
