#ifndef QUORVEL_LIB_APP_COMMANDS_H_
#define QUORVEL_LIB_APP_COMMANDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/command_context.h"
#include "store/result.h"

// The commands that are not plan-store operations.
namespace quorvel {

// The answer of app_info; fields in the order of its JSON keys.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
  std::string data_dir;
  bool debug_build = false;
};

// {"name":…,"version":…,"identifier":…,"data_dir":…,"debug_build":…}
std::string to_compact_json(const AppInfo& info);

// Fails with "no app data directory: {error}". The directory is neither
// created nor checked; bytes of its path that are not UTF-8 become U+FFFD.
Result<AppInfo> app_info(const Application& app);

// The whole file, unchanged, or the system's error text, or "stream did not
// contain valid UTF-8". A path holding a NUL byte is refused, as it names no
// file; a file of more than `limit` bytes is refused unread with
// file_too_large's text (a plan that large could not be held anyway).
constexpr std::uint64_t kReadTextLimit = std::uint64_t{512} << 20;
Result<std::string> read_text_file(const std::string& path, std::uint64_t limit = kReadTextLimit);

// Replaces the file through write_atomic and answers its text on failure; a
// path holding a NUL byte is refused before anything is written.
Status write_text_file(const std::string& path, std::string_view contents);

// Closes the tools when they are open, otherwise (also when asking fails)
// opens them.
void toggle_devtools(WebViewWindow& window);

// This is the release build: always "reset_app_state is only available in
// debug builds".
Status reset_app_state();

}  // namespace quorvel

#endif  // QUORVEL_LIB_APP_COMMANDS_H_
