#include "lib/app_page.h"

#include <random>

namespace quorvel {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string app_address(std::string_view page) { return std::string(kAppOrigin) + "/" + std::string(page); }

bool is_app_address(std::string_view uri) {
  const std::string_view origin(kAppOrigin);
  if (!starts_with(uri, origin)) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

bool is_web_address(std::string_view uri) {
  return starts_with(uri, "http://") || starts_with(uri, "https://") || starts_with(uri, "mailto:");
}

Navigation decide_navigation(std::string_view uri, std::string_view page_address, bool user_gesture) {
  if (starts_with(uri, page_address)) {
    const std::string_view rest = uri.substr(page_address.size());
    if (rest.empty() || rest.front() == '#') return Navigation::kLoad;
  }
  if (is_web_address(uri) && user_gesture) return Navigation::kOpenOutside;
  return Navigation::kIgnore;
}

std::string new_bridge_key() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string key;
  for (int i = 0; i < 32; ++i) key += kHex[random() % 16];
  return key;
}

}  // namespace quorvel
