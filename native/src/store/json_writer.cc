#include "store/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace quorvel {
namespace {

// Bytes that a JSON string cannot hold as they stand.
constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

struct EscapeTable {
  bool escape[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 256; ++c) escape[c] = needs_escape(static_cast<unsigned char>(c));
  }
};
constexpr EscapeTable kEscape;

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case 0x08: out += "\\b"; return;
    case 0x09: out += "\\t"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    default: {
      static const char kHex[] = "0123456789abcdef";
      char buf[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(buf, 6);
    }
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  while (p != end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!kEscape.escape[c]) {
      ++p;
      continue;
    }
    out.append(run, p);
    append_escape(out, c);
    run = ++p;
  }
  out.append(run, end);
  out += '"';
}

void append_json_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits, in scientific form: "-d.ddde+XX".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[24];
  int k = 0;
  while (p != end && *p != 'e') {
    if (*p != '.') digits[k++] = *p;
    ++p;
  }
  int e = 0;
  ++p;  // 'e'
  bool negative_exponent = *p == '-';
  ++p;  // sign
  for (; p != end; ++p) e = e * 10 + (*p - '0');
  if (negative_exponent) e = -e;

  if (e >= -5 && e <= 15) {
    if (e < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-e - 1), '0');
      out.append(digits, k);
    } else if (e >= k - 1) {
      out.append(digits, k);
      out.append(static_cast<std::size_t>(e - k + 1), '0');
      out += ".0";
    } else {
      out.append(digits, e + 1);
      out += '.';
      out.append(digits + e + 1, k - e - 1);
    }
    return;
  }
  out += digits[0];
  if (k > 1) {
    out += '.';
    out.append(digits + 1, k - 1);
  }
  out += 'e';
  out += negative_exponent ? '-' : '+';
  out += std::to_string(negative_exponent ? -e : e);
}

void append_json_int(std::string& out, std::int64_t i) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

void append_json_uint(std::string& out, std::uint64_t u) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, u);
  out.append(buf, res.ptr);
}

}  // namespace quorvel
