#include "store/json_errors.h"

#include <algorithm>

#include "store/json_writer.h"

namespace quorvel {

std::string invalid_type_message(std::string_view found, std::string_view what) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(what);
}

std::string invalid_value_message(std::string_view found, std::string_view what) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(what);
}

std::string invalid_length_message(std::size_t len, std::string_view what) {
  return "invalid length " + std::to_string(len) + ", expected " + std::string(what);
}

std::string missing_field_message(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

std::string duplicate_field_message(std::string_view field) {
  return "duplicate field `" + std::string(field) + "`";
}

std::string found_null() { return "null"; }

std::string found_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string found_integer(std::int64_t i) { return "integer `" + std::to_string(i) + "`"; }

std::string found_unsigned(std::uint64_t u) { return "integer `" + std::to_string(u) + "`"; }

std::string found_float(double d) {
  std::string out = "floating point `";
  append_json_double(out, d);
  out += '`';
  return out;
}

std::string found_string(std::string_view s) {
  // Quotes and backslashes escaped; control bytes made visible so the message
  // stays on one line.
  std::string out = "string \"";
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 15];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string found_sequence() { return "sequence"; }

std::string found_map() { return "map"; }

std::string position_suffix(std::string_view text, std::size_t end) {
  std::string_view head = text.substr(0, end);
  std::size_t line_start = head.rfind('\n') + 1;  // npos + 1 wraps to 0
  auto newlines = std::count(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(line_start), '\n');
  return " at line " + std::to_string(1 + newlines) + " column " + std::to_string(end - line_start);
}

}  // namespace quorvel
