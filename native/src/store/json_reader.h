#ifndef QUORVEL_STORE_JSON_READER_H_
#define QUORVEL_STORE_JSON_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tokeniser under the plan reader and the value parser: one index into the
// text, the next byte to read, and no line books kept; a failure records its
// message and the index one past the byte it blames, and the line and column
// are worked out only when the message is composed.
namespace quorvel {

enum class JsonSyntax {
  kEofWhileParsingList,
  kEofWhileParsingObject,
  kEofWhileParsingString,
  kEofWhileParsingValue,
  kExpectedColon,
  kExpectedListCommaOrEnd,
  kExpectedObjectCommaOrEnd,
  kExpectedSomeIdent,
  kExpectedSomeValue,
  kInvalidEscape,
  kInvalidNumber,
  kNumberOutOfRange,
  kInvalidUnicodeCodePoint,
  kControlCharacterWhileParsingString,
  kKeyMustBeAString,
  kLoneLeadingSurrogateInHexEscape,
  kUnexpectedEndOfHexEscape,
  kTrailingComma,
  kTrailingCharacters,
  kRecursionLimitExceeded,
};

const char* json_syntax_text(JsonSyntax code);

// A number as written: any integer from -2^63 to 2^64 - 1 exactly, else a double.
struct JsonNumber {
  enum class Kind { kUnsigned, kNegative, kDouble };
  Kind kind = Kind::kUnsigned;
  std::uint64_t u = 0;  // kUnsigned
  std::int64_t i = 0;   // kNegative
  double d = 0;         // kDouble
};

enum class JsonLiteral { kNull, kTrue, kFalse };

// How a leading-surrogate escape that no escape follows is reported. The plan
// readers' text is fixed: "unexpected end of hex escape", blaming the byte
// after it. A request names it for the fault it is, half of a character that
// UTF-8 cannot hold: "lone leading surrogate in hex escape", blaming the
// escape.
enum class LoneSurrogate { kUnexpectedEnd, kNamed };

class JsonReader {
 public:
  // `text` must outlive the reader, as must every view it hands out.
  explicit JsonReader(std::string_view text, LoneSurrogate lone = LoneSurrogate::kUnexpectedEnd)
      : text_(text), lone_(lone) {}

  // Skips white space; answers the next byte, or -1 at the end of the text.
  int peek() {
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == ' ') {
        skip_spaces();
        continue;
      }
      if (c != '\n' && c != '\t' && c != '\r') return c;
      ++pos_;
    }
    return -1;
  }
  void advance() { ++pos_; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return text_.size(); }

  // Failing: each answers false so callers can `return fail...`.
  // `end` is one past the blamed byte.
  bool fail(std::string message, std::size_t end);
  bool fail(JsonSyntax code, std::size_t end) { return fail(json_syntax_text(code), end); }
  // Blames the byte at the index (the peeked one), or the end of the text.
  bool fail_peek(JsonSyntax code) { return fail(code, pos_ < text_.size() ? pos_ + 1 : pos_); }
  // Blames the bytes consumed so far.
  bool fail_here(JsonSyntax code) { return fail(code, pos_); }
  bool fail_here(std::string message) { return fail(std::move(message), pos_); }
  bool failed() const { return failed_; }
  // The message with " at line L column C".
  std::string message() const;

  // REQUIRES: the next byte is '"'. Reads through the closing quote; `out` views
  // the input or the reader's scratch buffer, valid until the next read.
  // Escapes must be well-formed with paired surrogates and the text valid UTF-8.
  bool read_string(std::string_view& out);
  // REQUIRES: the next byte is '-' or a digit.
  bool read_number(JsonNumber& out);
  // REQUIRES: the next byte is 'n', 't' or 'f'. Reads the whole word.
  bool read_literal(JsonLiteral& out);
  // Skips one whole value however deep, without recursion: syntax is checked,
  // but strings need not be UTF-8, surrogates need not pair and numbers may be
  // out of range.
  bool skip_value();
  // After the top value: only white space may follow.
  bool finish();

  // Consumes the peeked "[" or "{", one level deeper; refuses past the
  // recursion limit. `leave` answers true so callers can chain it.
  bool enter() {
    if (++depth_ >= kDepthLimit) return fail_peek(JsonSyntax::kRecursionLimitExceeded);
    ++pos_;
    return true;
  }
  bool leave() {
    --depth_;
    return true;
  }

  // Containers. The caller has consumed the "[" or "{" (see `enter`).
  // Each call finds whether another element (member) follows: `more` true
  // with the index at the element's first byte (after the key and colon), or
  // false with the index at the closing bracket, which `close()` consumes.
  // `first` starts true and is updated.
  bool next_element(bool& first, bool& more);
  // `key` views the key; when `lenient`, the key is only checked like skipped
  // strings and `key` is left empty.
  bool next_key(bool& first, bool& more, std::string_view& key, bool lenient = false);
  bool expect_colon();
  void close() { ++pos_; }
  // The elements of an entered array, appended to `out` by `read_element`
  // one each, through the closing bracket.
  template <typename T, typename ReadElement>
  bool read_elements(std::vector<T>& out, ReadElement&& read_element) {
    bool first = true;
    for (;;) {
      bool more;
      if (!next_element(first, more)) return false;
      if (!more) break;
      out.emplace_back();
      if (!read_element(out.back())) return false;
    }
    close();
    return true;
  }
  // At the end of an array read as a record whose fields are all taken: the
  // "]" must follow, else "trailing comma" or "trailing characters".
  bool close_full_array();

 private:
  // Indentation: runs of spaces, eight at a time.
  void skip_spaces();
  bool read_escape();
  bool read_unicode_escape();
  bool read_hex4(std::uint32_t& out);
  // Having consumed the first byte of a literal, reads the `rest` of it.
  bool read_literal_rest(std::string_view rest);
  bool skip_string();
  bool skip_number();
  // Checks the syntax of a number from its first byte ('-' or digit), leaving
  // the index after it; `integer` tells whether it had no fraction or exponent.
  bool scan_number(bool& integer);

  static constexpr int kDepthLimit = 128;

  std::string_view text_;
  LoneSurrogate lone_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  std::string scratch_;
  bool failed_ = false;
  std::string message_;
  std::size_t error_end_ = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_STORE_JSON_READER_H_
