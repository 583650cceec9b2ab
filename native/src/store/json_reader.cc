#include "store/json_reader.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "store/json_errors.h"
#include "store/text.h"

namespace quorvel {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

constexpr std::uint64_t has_zero_byte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Advances `p` to the first '"', '\\' or byte below 20 (or `end`), eight bytes
// at a time; answers whether any byte passed had its high bit set.
bool scan_plain(const char*& p, const char* end) {
  std::uint64_t seen = 0;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t special = has_zero_byte(w ^ (kOnes * '"')) | has_zero_byte(w ^ (kOnes * '\\')) |
                            ((w - kOnes * 0x20) & ~w & kHighs);
    if (special) break;
    seen |= w;
    p += 8;
  }
  while (p != end) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) break;
    seen |= c;
    ++p;
  }
  return (seen & kHighs) != 0;
}

// The decimal exponent of the first non-zero digit of a well-formed number
// that a conversion found out of range: positive means too large.
bool is_overflow(std::string_view number) {
  std::size_t i = number[0] == '-' ? 1 : 0;
  std::int64_t int_digits = 0;
  std::int64_t first = std::numeric_limits<std::int64_t>::min();
  std::int64_t place = 0;
  for (; i < number.size() && is_digit(number[i]); ++i, ++int_digits) {
    if (first == std::numeric_limits<std::int64_t>::min() && number[i] != '0') first = int_digits;
  }
  if (first != std::numeric_limits<std::int64_t>::min()) place = int_digits - 1 - first;
  if (i < number.size() && number[i] == '.') {
    ++i;
    for (std::int64_t j = 0; i < number.size() && is_digit(number[i]); ++i, ++j) {
      if (first == std::numeric_limits<std::int64_t>::min() && number[i] != '0') {
        first = j;
        place = -(j + 1);
      }
    }
  }
  std::int64_t exponent = 0;
  if (i < number.size()) {
    ++i;  // 'e' or 'E'
    bool negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    for (; i < number.size(); ++i) {
      if (exponent < 1000000000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return place + exponent > 0;
}

}  // namespace

const char* json_syntax_text(JsonSyntax code) {
  switch (code) {
    case JsonSyntax::kEofWhileParsingList: return "EOF while parsing a list";
    case JsonSyntax::kEofWhileParsingObject: return "EOF while parsing an object";
    case JsonSyntax::kEofWhileParsingString: return "EOF while parsing a string";
    case JsonSyntax::kEofWhileParsingValue: return "EOF while parsing a value";
    case JsonSyntax::kExpectedColon: return "expected `:`";
    case JsonSyntax::kExpectedListCommaOrEnd: return "expected `,` or `]`";
    case JsonSyntax::kExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case JsonSyntax::kExpectedSomeIdent: return "expected ident";
    case JsonSyntax::kExpectedSomeValue: return "expected value";
    case JsonSyntax::kInvalidEscape: return "invalid escape";
    case JsonSyntax::kInvalidNumber: return "invalid number";
    case JsonSyntax::kNumberOutOfRange: return "number out of range";
    case JsonSyntax::kInvalidUnicodeCodePoint: return "invalid unicode code point";
    case JsonSyntax::kControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonSyntax::kKeyMustBeAString: return "key must be a string";
    case JsonSyntax::kLoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case JsonSyntax::kUnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonSyntax::kTrailingComma: return "trailing comma";
    case JsonSyntax::kTrailingCharacters: return "trailing characters";
    case JsonSyntax::kRecursionLimitExceeded: return "recursion limit exceeded";
  }
  return "";
}

bool JsonReader::fail(std::string message, std::size_t end) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
    error_end_ = end;
  }
  return false;
}

std::string JsonReader::message() const { return message_ + position_suffix(text_, error_end_); }

bool JsonReader::read_string(std::string_view& out) {
  ++pos_;  // the opening quote
  const char* base = text_.data();
  const char* end = base + text_.size();
  const char* p = base + pos_;
  const char* start = p;
  bool escaped = false;
  bool high = false;
  for (;;) {
    high |= scan_plain(p, end);
    pos_ = static_cast<std::size_t>(p - base);
    if (p == end) return fail(JsonSyntax::kEofWhileParsingString, text_.size());
    char c = *p;
    if (c == '"') {
      if (escaped) {
        scratch_.append(start, p);
        out = scratch_;
      } else {
        out = std::string_view(start, static_cast<std::size_t>(p - start));
      }
      ++pos_;
      if (high && !is_valid_utf8(out)) return fail_here(JsonSyntax::kInvalidUnicodeCodePoint);
      return true;
    }
    if (c == '\\') {
      if (!escaped) {
        scratch_.clear();
        escaped = true;
      }
      scratch_.append(start, p);
      ++pos_;
      if (!read_escape()) return false;
      p = start = base + pos_;
      continue;
    }
    ++pos_;
    return fail_here(JsonSyntax::kControlCharacterWhileParsingString);
  }
}

void JsonReader::skip_spaces() {
  while (text_.size() - pos_ >= 8) {
    std::uint64_t w;
    std::memcpy(&w, text_.data() + pos_, 8);
    if (w != kOnes * ' ') break;
    pos_ += 8;
  }
  while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
}

bool JsonReader::read_escape() {
  if (pos_ == text_.size()) return fail(JsonSyntax::kEofWhileParsingString, pos_);
  char c = text_[pos_++];
  switch (c) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': return read_unicode_escape();
    default: return fail_here(JsonSyntax::kInvalidEscape);
  }
}

bool JsonReader::read_hex4(std::uint32_t& out) {
  out = 0;
  // Digit by digit, so that a bad digit is blamed even where the text ends
  // before the fourth.
  for (int i = 0; i < 4; ++i) {
    if (pos_ == text_.size()) return fail_here(JsonSyntax::kEofWhileParsingString);
    int v = hex_value(text_[pos_++]);
    if (v < 0) return fail_here(JsonSyntax::kInvalidEscape);
    out = out * 16 + static_cast<std::uint32_t>(v);
  }
  return true;
}

bool JsonReader::read_unicode_escape() {
  std::uint32_t n;
  if (!read_hex4(n)) return false;
  if (n >= 0xDC00 && n <= 0xDFFF) return fail_here(JsonSyntax::kLoneLeadingSurrogateInHexEscape);
  if (n < 0xD800 || n > 0xDBFF) {
    append_utf8(scratch_, n);
    return true;
  }
  const std::size_t escape_end = pos_;
  for (char expected : {'\\', 'u'}) {
    if (pos_ == text_.size()) return fail_here(JsonSyntax::kEofWhileParsingString);
    if (text_[pos_++] != expected) {
      if (lone_ == LoneSurrogate::kNamed) return fail(JsonSyntax::kLoneLeadingSurrogateInHexEscape, escape_end);
      return fail_here(JsonSyntax::kUnexpectedEndOfHexEscape);
    }
  }
  std::uint32_t n2;
  if (!read_hex4(n2)) return false;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here(JsonSyntax::kLoneLeadingSurrogateInHexEscape);
  append_utf8(scratch_, 0x10000 + ((n - 0xD800) << 10) + (n2 - 0xDC00));
  return true;
}

bool JsonReader::skip_string() {
  ++pos_;  // the opening quote
  const char* base = text_.data();
  const char* end = base + text_.size();
  const char* p = base + pos_;
  for (;;) {
    scan_plain(p, end);
    pos_ = static_cast<std::size_t>(p - base);
    if (p == end) return fail(JsonSyntax::kEofWhileParsingString, text_.size());
    char c = *p;
    ++pos_;
    if (c == '"') return true;
    if (c != '\\') return fail_here(JsonSyntax::kControlCharacterWhileParsingString);
    if (pos_ == text_.size()) return fail_here(JsonSyntax::kEofWhileParsingString);
    switch (text_[pos_++]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        std::uint32_t ignored;
        if (!read_hex4(ignored)) return false;
        break;
      }
      default: return fail_here(JsonSyntax::kInvalidEscape);
    }
    p = base + pos_;
  }
}

bool JsonReader::scan_number(bool& integer) {
  const std::size_t n = text_.size();
  if (text_[pos_] == '-') ++pos_;
  if (pos_ == n) return fail_here(JsonSyntax::kEofWhileParsingValue);
  char c = text_[pos_++];
  if (c == '0') {
    if (pos_ < n && is_digit(text_[pos_])) return fail(JsonSyntax::kInvalidNumber, pos_ + 1);
  } else if (c >= '1' && c <= '9') {
    while (pos_ < n && is_digit(text_[pos_])) ++pos_;
  } else {
    return fail_here(JsonSyntax::kInvalidNumber);
  }
  integer = true;
  if (pos_ < n && text_[pos_] == '.') {
    integer = false;
    ++pos_;
    if (pos_ == n) return fail_here(JsonSyntax::kEofWhileParsingValue);
    if (!is_digit(text_[pos_])) return fail(JsonSyntax::kInvalidNumber, pos_ + 1);
    while (pos_ < n && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < n && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integer = false;
    ++pos_;
    if (pos_ < n && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ == n) return fail_here(JsonSyntax::kEofWhileParsingValue);
    if (!is_digit(text_[pos_++])) return fail_here(JsonSyntax::kInvalidNumber);
    while (pos_ < n && is_digit(text_[pos_])) ++pos_;
  }
  return true;
}

bool JsonReader::skip_number() {
  bool integer;
  return scan_number(integer);
}

bool JsonReader::read_number(JsonNumber& out) {
  const std::size_t start = pos_;
  bool integer;
  if (!scan_number(integer)) return false;
  const bool negative = text_[start] == '-';
  if (integer) {
    std::uint64_t v = 0;
    bool overflow = false;
    for (std::size_t i = start + negative; i < pos_; ++i) {
      auto digit = static_cast<std::uint64_t>(text_[i] - '0');
      if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        overflow = true;
        break;
      }
      v = v * 10 + digit;
    }
    if (!overflow) {
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (!negative) {
        out.kind = JsonNumber::Kind::kUnsigned;
        out.u = v;
      } else if (v == 0 || v > kMinMagnitude) {
        // "-0" and integers below -2^63 are floats.
        out.kind = JsonNumber::Kind::kDouble;
        out.d = -static_cast<double>(v);
      } else {
        out.kind = JsonNumber::Kind::kNegative;
        out.i = v == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                   : -static_cast<std::int64_t>(v);
      }
      return true;
    }
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  double d = 0;
  auto res = std::from_chars(first, last, d);
  if (res.ec == std::errc::result_out_of_range) {
    std::string_view number(first, static_cast<std::size_t>(last - first));
    if (is_overflow(number)) return fail_here(JsonSyntax::kNumberOutOfRange);
    d = negative ? -0.0 : 0.0;
  }
  out.kind = JsonNumber::Kind::kDouble;
  out.d = d;
  return true;
}

bool JsonReader::read_literal(JsonLiteral& out) {
  switch (text_[pos_++]) {
    case 'n': out = JsonLiteral::kNull; return read_literal_rest("ull");
    case 't': out = JsonLiteral::kTrue; return read_literal_rest("rue");
    default: out = JsonLiteral::kFalse; return read_literal_rest("alse");
  }
}

bool JsonReader::read_literal_rest(std::string_view rest) {
  for (char expected : rest) {
    if (pos_ == text_.size()) return fail_here(JsonSyntax::kEofWhileParsingValue);
    if (text_[pos_++] != expected) return fail_here(JsonSyntax::kExpectedSomeIdent);
  }
  return true;
}

bool JsonReader::next_element(bool& first, bool& more) {
  int c = peek();
  if (c == ']') {
    more = false;
    return true;
  }
  if (c < 0) return fail_peek(JsonSyntax::kEofWhileParsingList);
  if (!first) {
    if (c != ',') return fail_peek(JsonSyntax::kExpectedListCommaOrEnd);
    ++pos_;
    c = peek();
    if (c == ']') return fail_peek(JsonSyntax::kTrailingComma);
    if (c < 0) return fail_peek(JsonSyntax::kEofWhileParsingValue);
  }
  first = false;
  more = true;
  return true;
}

bool JsonReader::next_key(bool& first, bool& more, std::string_view& key, bool lenient) {
  int c = peek();
  if (c == '}') {
    more = false;
    return true;
  }
  if (c < 0) return fail_peek(JsonSyntax::kEofWhileParsingObject);
  if (!first) {
    if (c != ',') return fail_peek(JsonSyntax::kExpectedObjectCommaOrEnd);
    ++pos_;
    c = peek();
    if (c == '}') return fail_peek(JsonSyntax::kTrailingComma);
    if (c < 0) return fail_peek(JsonSyntax::kEofWhileParsingValue);
  }
  if (c != '"') return fail_peek(JsonSyntax::kKeyMustBeAString);
  first = false;
  more = true;
  if (lenient) {
    key = {};
    return skip_string();
  }
  return read_string(key);
}

bool JsonReader::expect_colon() {
  int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  return fail_peek(c < 0 ? JsonSyntax::kEofWhileParsingObject : JsonSyntax::kExpectedColon);
}

bool JsonReader::close_full_array() {
  int c = peek();
  if (c == ']') {
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek(JsonSyntax::kEofWhileParsingList);
  if (c == ',') {
    ++pos_;
    return fail_peek(peek() == ']' ? JsonSyntax::kTrailingComma : JsonSyntax::kTrailingCharacters);
  }
  return fail_peek(JsonSyntax::kTrailingCharacters);
}

bool JsonReader::skip_value() {
  std::string open;  // the brackets of the containers entered, innermost last
  bool first = false;
  for (;;) {
    int c = peek();
    switch (c) {
      case -1: return fail_peek(JsonSyntax::kEofWhileParsingValue);
      case 'n': case 't': case 'f': {
        JsonLiteral ignored;
        if (!read_literal(ignored)) return false;
        break;
      }
      case '"': if (!skip_string()) return false; break;
      case '[': case '{':
        ++pos_;
        open += static_cast<char>(c);
        first = true;
        break;
      default:
        if (c == '-' || is_digit(static_cast<char>(c))) {
          if (!skip_number()) return false;
          break;
        }
        return fail_peek(JsonSyntax::kExpectedSomeValue);
    }
    // Close every container that ends here; stop where the next value begins.
    for (;;) {
      if (open.empty()) return true;
      bool more;
      if (open.back() == '[') {
        if (!next_element(first, more)) return false;
      } else {
        std::string_view key;
        if (!next_key(first, more, key, /*lenient=*/true)) return false;
        if (more && !expect_colon()) return false;
      }
      if (more) break;
      close();
      open.pop_back();
      first = false;
    }
  }
}

bool JsonReader::finish() {
  if (peek() >= 0) return fail_peek(JsonSyntax::kTrailingCharacters);
  return true;
}

}  // namespace quorvel
