#include "lib/app_commands.h"

#include <optional>
#include <utility>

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

// The system calls stop a path at its first NUL, which would name another
// file, perhaps the live plan.
constexpr const char kNulInPath[] = "file name contained an unexpected NUL byte";

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// ENOENT, and ERROR_FILE_NOT_FOUND on Windows: the disk layer answers a
// missing file as none.
constexpr int kFileNotFound = 2;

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

Result<std::string> read_text_file(const std::string& path, std::uint64_t limit) {
  if (has_nul(path)) return Result<std::string>::error(kNulInPath);
  // Through the disk layer, which opens UTF-8 paths and reports the system's
  // own error numbers on every platform; reading a directory fails there too.
  Result<std::optional<std::string>> bytes = real_disk().read_file(path, limit);
  if (!bytes.ok()) return Result<std::string>::error(bytes.error());
  if (!bytes.value()) return Result<std::string>::error(os_error_text(kFileNotFound));
  if (!is_valid_utf8(*bytes.value())) return Result<std::string>::error("stream did not contain valid UTF-8");
  return *std::move(bytes).value();
}

Status write_text_file(const std::string& path, std::string_view contents) {
  if (has_nul(path)) return Status::error(kNulInPath);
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
