#include "platform/data_dir.h"

#include <cstdlib>

namespace quorvel {
namespace {

// XDG treats an unset and an empty variable alike, and a relative value as invalid.
const char* absolute_env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string with_slash(std::string dir) {
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

Result<std::string> app_data_dir(std::string_view identifier) {
  std::string base;
  if (const char* xdg = absolute_env("XDG_DATA_HOME")) {
    base = with_slash(xdg);
  } else if (const char* home = absolute_env("HOME")) {
    base = with_slash(home) + ".local/share/";
  } else {
    return Result<std::string>::error("unknown path");
  }
  return base + std::string(identifier);
}

}  // namespace quorvel
