#include "store/json_reader.h"
#include "store/json_value.h"

namespace quorvel {
namespace {

// Recursive, but never deeper than the recursion limit.
class ValueParser {
 public:
  explicit ValueParser(std::string_view text) : r_(text, LoneSurrogate::kNamed) {}

  JsonReader& json() { return r_; }

  bool parse(JsonValue& out) {
    int c = r_.peek();
    switch (c) {
      case -1: return r_.fail_peek(JsonSyntax::kEofWhileParsingValue);
      case 'n': case 't': case 'f': {
        JsonLiteral literal;
        if (!r_.read_literal(literal)) return false;
        if (literal == JsonLiteral::kNull) {
          out = JsonValue();
        } else {
          out = JsonValue(literal == JsonLiteral::kTrue);
        }
        return true;
      }
      case '"': {
        std::string_view s;
        if (!r_.read_string(s)) return false;
        out = JsonValue(std::string(s));
        return true;
      }
      case '[': return r_.enter() && parse_array(out) && r_.leave();
      case '{': return r_.enter() && parse_object(out) && r_.leave();
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return parse_number(out);
        return r_.fail_peek(JsonSyntax::kExpectedSomeValue);
    }
  }

 private:

  bool parse_number(JsonValue& out) {
    JsonNumber n;
    if (!r_.read_number(n)) return false;
    switch (n.kind) {
      case JsonNumber::Kind::kUnsigned: out = JsonValue(n.u); break;
      case JsonNumber::Kind::kNegative: out = JsonValue(n.i); break;
      case JsonNumber::Kind::kDouble: out = JsonValue(n.d); break;
    }
    return true;
  }

  bool parse_array(JsonValue& out) {
    JsonValue::Array elements;
    if (!r_.read_elements(elements, [this](JsonValue& element) { return parse(element); })) return false;
    out = JsonValue(std::move(elements));
    return true;
  }

  bool parse_object(JsonValue& out) {
    JsonValue::Object members;
    bool first = true;
    for (;;) {
      bool more;
      std::string_view key;
      if (!r_.next_key(first, more, key)) return false;
      if (!more) break;
      members.push_back(JsonMember{std::string(key), JsonValue()});
      if (!r_.expect_colon() || !parse(members.back().value)) return false;
    }
    r_.close();
    out = JsonValue(std::move(members));
    return true;
  }

  JsonReader r_;
};

}  // namespace

Result<JsonValue> parse_json_value(std::string_view text) {
  ValueParser parser(text);
  JsonValue value;
  if (!parser.parse(value) || !parser.json().finish()) {
    return Result<JsonValue>::error(parser.json().message());
  }
  return value;
}

}  // namespace quorvel
