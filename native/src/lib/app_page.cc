#include "lib/app_page.h"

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

}  // namespace quorvel
