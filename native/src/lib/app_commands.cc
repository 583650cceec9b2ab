#include "lib/app_commands.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "store/disk.h"
#include "store/json_writer.h"
#include "store/plan_file.h"
#include "store/text.h"

namespace quorvel {
namespace {

// The bytes at the start of `s` that form one UTF-8 sequence, or, when they
// do not, the longest start of one ("maximal subpart"), at least one byte.
struct Utf8Step {
  std::size_t length;
  bool valid;
};

Utf8Step utf8_step(std::string_view s) {
  const unsigned char b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {1, true};
  std::size_t need;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    if (b0 == 0xE0) low = 0xA0;  // overlong
    if (b0 == 0xED) high = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    if (b0 == 0xF0) low = 0x90;  // overlong
    if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= s.size()) return {i, false};
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return {i, false};
  }
  return {need, true};
}

// Each ill-formed run becomes one U+FFFD, as the common lossy conversions do.
std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Step step = utf8_step(text);
    if (step.valid) {
      out.append(text.substr(0, step.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    text.remove_prefix(step.length);
  }
  return out;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string to_compact_json(const AppInfo& info) {
  std::string out = "{\"name\":";
  append_json_string(out, info.name);
  out += ",\"version\":";
  append_json_string(out, info.version);
  out += ",\"identifier\":";
  append_json_string(out, info.identifier);
  out += ",\"data_dir\":";
  append_json_string(out, info.data_dir);
  out += ",\"debug_build\":";
  out += info.debug_build ? "true" : "false";
  out += '}';
  return out;
}

Result<AppInfo> app_info(const Application& app) {
  Result<std::string> dir = app.data_dir();
  if (!dir.ok()) return Result<AppInfo>::error("no app data directory: " + dir.error());
  return AppInfo{app.name, app.version, app.identifier, utf8_lossy(dir.value()), false};
}

Result<std::string> read_text_file(const std::string& path) {
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Result<std::string>::error(os_error_text(errno));
  std::string content;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  // Reading a directory fails here, with EISDIR, not at the open.
  if (std::ferror(file.get())) return Result<std::string>::error(os_error_text(errno));
  if (!is_valid_utf8(content)) return Result<std::string>::error("stream did not contain valid UTF-8");
  return content;
}

Status write_text_file(const std::string& path, std::string_view contents) {
  return write_atomic(path, contents);
}

void toggle_devtools(WebViewWindow& window) {
  Result<bool> open = window.is_devtools_open();
  if (open.ok() && open.value()) {
    window.close_devtools();
  } else {
    window.open_devtools();
  }
}

Status reset_app_state() { return Status::error("reset_app_state is only available in debug builds"); }

}  // namespace quorvel
