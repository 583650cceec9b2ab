#ifndef QUORVEL_SHELL_PROGRAM_H_
#define QUORVEL_SHELL_PROGRAM_H_

#include <string>

#include "shell/packaged_files.h"

namespace quorvel::shell {

struct ProgramOptions {
  PackagedFiles page;
  // Only the WebDriver test program sets these; the shipped program never does.
  bool allow_automation = false;
  std::string test_script;  // run at document start after the bridge, when automation is allowed
  bool open_links_under_automation = false;  // hand web links to the desktop even so
};

// The program's start-up and event loop: builds the shell with the built-in
// configuration, creates window "main", runs the setup step (data directory,
// plan.json, the store, the window title) and serves the page until the
// window is closed. Answers the process's exit code: the loop's, or 101
// after a start-up failure, whose text has then gone to standard error.
int run(const ProgramOptions& options);

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_PROGRAM_H_
