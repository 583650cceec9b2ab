#include <cstdint>
#include <limits>
#include <optional>

#include "store/json_errors.h"
#include "store/json_reader.h"
#include "store/plan_json.h"
#include "store/plan_json_fields.h"

namespace quorvel {
namespace {

// Reads records straight from the text, with no document in between.
class PlanReader {
 public:
  explicit PlanReader(std::string_view text) : r_(text) {}

  JsonReader& json() { return r_; }

  bool read_value(std::int64_t& out) { return read_integer(out, "i64"); }
  bool read_value(std::int32_t& out) { return read_integer(out, "i32"); }
  bool read_value(std::uint32_t& out) { return read_integer(out, "u32"); }

  bool read_value(double& out) {
    int c = r_.peek();
    if (!starts_number(c)) return invalid_type(c, "f64");
    JsonNumber n;
    if (!r_.read_number(n)) return false;
    switch (n.kind) {
      case JsonNumber::Kind::kUnsigned: out = static_cast<double>(n.u); break;
      case JsonNumber::Kind::kNegative: out = static_cast<double>(n.i); break;
      case JsonNumber::Kind::kDouble: out = n.d; break;
    }
    return true;
  }

  bool read_value(bool& out) {
    int c = r_.peek();
    if (c != 't' && c != 'f') return invalid_type(c, "a boolean");
    JsonLiteral literal;
    if (!r_.read_literal(literal)) return false;
    out = literal == JsonLiteral::kTrue;
    return true;
  }

  bool read_value(std::string& out) {
    int c = r_.peek();
    if (c != '"') return invalid_type(c, "a string");
    std::string_view s;
    if (!r_.read_string(s)) return false;
    out.assign(s.data(), s.size());
    return true;
  }

  template <typename T>
  bool read_value(std::optional<T>& out) {
    if (r_.peek() == 'n') {
      out.reset();
      JsonLiteral ignored;
      return r_.read_literal(ignored);
    }
    return read_value(out.emplace());
  }

  template <typename T>
  bool read_value(std::vector<T>& out) {
    int c = r_.peek();
    if (c != '[') return invalid_type(c, "a sequence");
    if (!r_.enter()) return false;
    out.clear();
    return r_.read_elements(out, [this](T& v) { return read_value(v); }) && r_.leave();
  }

  template <typename R>
    requires kIsRecord<R>
  bool read_value(R& out) {
    int c = r_.peek();
    if (c == '{') return r_.enter() && read_object_form(out) && r_.leave();
    if (c == '[') return r_.enter() && read_array_form(out) && r_.leave();
    return invalid_type(c, Shape<R>::kStruct);
  }

 private:
  template <typename R>
  struct FieldReader {
    template <std::size_t I>
    static bool at(PlanReader& reader, R& out) {
      return reader.read_value(member<I>(out));
    }
  };

  static bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

  template <typename T>
  bool read_integer(T& out, std::string_view what) {
    int c = r_.peek();
    if (!starts_number(c)) return invalid_type(c, what);
    JsonNumber n;
    if (!r_.read_number(n)) return false;
    constexpr auto kMin = std::numeric_limits<T>::min();
    constexpr auto kMax = std::numeric_limits<T>::max();
    switch (n.kind) {
      case JsonNumber::Kind::kUnsigned:
        if (n.u > static_cast<std::uint64_t>(kMax)) {
          return r_.fail_here(invalid_value_message(found_unsigned(n.u), what));
        }
        out = static_cast<T>(n.u);
        return true;
      case JsonNumber::Kind::kNegative:
        if (n.i < static_cast<std::int64_t>(kMin)) {
          return r_.fail_here(invalid_value_message(found_integer(n.i), what));
        }
        out = static_cast<T>(n.i);
        return true;
      case JsonNumber::Kind::kDouble:
        return r_.fail_here(invalid_type_message(found_float(n.d), what));
    }
    return false;
  }

  // The value at the index is not of the expected type: read it far enough to
  // describe it, then blame it whole (or the byte before a container).
  bool invalid_type(int c, std::string_view what) {
    std::string found;
    switch (c) {
      case -1: return r_.fail_peek(JsonSyntax::kEofWhileParsingValue);
      case 'n': case 't': case 'f': {
        JsonLiteral literal;
        if (!r_.read_literal(literal)) return false;
        found = literal == JsonLiteral::kNull ? found_null() : found_bool(literal == JsonLiteral::kTrue);
        break;
      }
      case '"': {
        std::string_view s;
        if (!r_.read_string(s)) return false;
        found = found_string(s);
        break;
      }
      case '[': found = found_sequence(); break;
      case '{': found = found_map(); break;
      default: {
        if (!starts_number(c)) return r_.fail_peek(JsonSyntax::kExpectedSomeValue);
        JsonNumber n;
        if (!r_.read_number(n)) return false;
        switch (n.kind) {
          case JsonNumber::Kind::kUnsigned: found = found_unsigned(n.u); break;
          case JsonNumber::Kind::kNegative: found = found_integer(n.i); break;
          case JsonNumber::Kind::kDouble: found = found_float(n.d); break;
        }
      }
    }
    return r_.fail_here(invalid_type_message(found, what));
  }

  template <typename R>
  bool read_object_form(R& out) {
    constexpr auto& names = kFieldNames<R>;
    constexpr std::size_t kCount = kFieldCount<R>;
    std::uint32_t seen = 0;
    std::size_t hint = 0;  // members mostly come in declared order
    bool first = true;
    for (;;) {
      bool more;
      std::string_view key;
      if (!r_.next_key(first, more, key)) return false;
      if (!more) break;
      std::size_t index = kCount;
      for (std::size_t i = 0; i < kCount; ++i) {
        std::size_t candidate = hint + i < kCount ? hint + i : hint + i - kCount;
        if (names[candidate] == key) {
          index = candidate;
          break;
        }
      }
      if (index == kCount) {
        if (!r_.expect_colon() || !r_.skip_value()) return false;
        continue;
      }
      if (seen & (1u << index)) {
        r_.peek();
        return r_.fail_here(duplicate_field_message(names[index]));
      }
      seen |= 1u << index;
      hint = index + 1 == kCount ? 0 : index + 1;
      if (!r_.expect_colon() || !kFieldTable<R, FieldReader<R>>[index](*this, out)) return false;
    }
    r_.close();
    if (std::size_t missing = first_missing<R>(seen); missing != kCount) {
      return r_.fail_here(missing_field_message(names[missing]));
    }
    return true;
  }

  template <typename R>
  bool read_array_form(R& out) {
    bool first = true;
    for (std::size_t i = 0; i < kFieldCount<R>; ++i) {
      bool more;
      if (!r_.next_element(first, more)) return false;
      if (!more) {
        r_.close();
        if constexpr (short_array_takes_defaults<R>()) {
          return true;
        } else {
          return r_.fail_here(invalid_length_message(i, too_short_text<R>()));
        }
      }
      if (!kFieldTable<R, FieldReader<R>>[i](*this, out)) return false;
    }
    return r_.close_full_array();
  }

  JsonReader r_;
};

Result<Contents> read_plan(std::string_view text) {
  PlanReader reader(text);
  Contents contents;
  if (!reader.read_value(contents) || !reader.json().finish()) {
    return Result<Contents>::error(reader.json().message());
  }
  return contents;
}

}  // namespace

Result<Contents> read_plan_bytes(std::string_view bytes) { return read_plan(bytes); }

Result<Contents> read_plan_text(std::string_view text) { return read_plan(text); }

}  // namespace quorvel
