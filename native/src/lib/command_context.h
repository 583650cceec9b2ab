#ifndef QUORVEL_LIB_COMMAND_CONTEXT_H_
#define QUORVEL_LIB_COMMAND_CONTEXT_H_

#include <string>

#include "store/plan_file.h"
#include "store/result.h"

namespace quorvel {

class PlanStore;

// Who and where the program is, as the commands report it. The GUI shell and
// the command runner fill it the same way (see quorvel_application()).
struct Application {
  std::string name;
  std::string version;
  std::string identifier;
  // The application data directory, or the resolver's own error text.
  DataDirResolver data_dir;
};

// The built-in identity with the platform's data directory for it.
Application quorvel_application();

// The developer tools of the browser view that made a call; the GUI shell
// implements it. Called only on the event loop's thread (see PageCalls).
class WebViewWindow {
 public:
  virtual ~WebViewWindow() = default;
  virtual Result<bool> is_devtools_open() = 0;
  virtual void open_devtools() = 0;
  virtual void close_devtools() = 0;
};

// What the shell supplies to a call besides its JSON arguments. Every pointer
// must stay valid for the length of the call.
struct CommandContext {
  PlanStore* store = nullptr;         // null only when no store is registered
  const Application* app = nullptr;   // null only when the shell has none to give
  WebViewWindow* window = nullptr;    // null when the caller is not a web-view window
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_COMMAND_CONTEXT_H_
