#ifndef QUORVEL_STORE_JSON_VALUE_H_
#define QUORVEL_STORE_JSON_VALUE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "store/result.h"

namespace quorvel {

struct JsonMember;

// A parsed JSON value, as command arguments arrive. Integers keep their exact
// value: a signed 64-bit integer, or an unsigned one for 2^63 to 2^64 - 1 only
// (so an integer has one kind). Object members are held in ascending byte
// order of their keys, each key once.
class JsonValue {
 public:
  enum class Kind { kNull, kBool, kInt, kUint, kDouble, kString, kArray, kObject };
  using Array = std::vector<JsonValue>;
  using Object = std::vector<JsonMember>;

  JsonValue() = default;  // null
  explicit JsonValue(bool b);
  explicit JsonValue(std::int64_t i);
  // Values up to 2^63 - 1 are held as kInt.
  explicit JsonValue(std::uint64_t u);
  explicit JsonValue(double d);
  explicit JsonValue(std::string s);
  explicit JsonValue(const char* s);
  explicit JsonValue(Array a);
  // Sorts the members by key; of members with the same key the last one stays.
  explicit JsonValue(Object o);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_int() const { return kind() == Kind::kInt; }
  bool is_uint() const { return kind() == Kind::kUint; }
  bool is_integer() const { return is_int() || is_uint(); }
  bool is_double() const { return kind() == Kind::kDouble; }
  bool is_number() const { return is_integer() || is_double(); }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }

  // REQUIRES: the matching kind (as_uint: kUint; as_int: kInt).
  bool as_bool() const { return std::get<bool>(value_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(value_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(value_); }
  double as_double() const { return std::get<double>(value_); }
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const Array& as_array() const { return std::get<Array>(value_); }
  const Object& as_object() const { return std::get<Object>(value_); }
  // Any number as a double (integers rounded to the nearest).
  double to_double() const;

  // Array elements; REQUIRES is_array() and i < size().
  std::size_t size() const { return as_array().size(); }
  const JsonValue& operator[](std::size_t i) const { return as_array()[i]; }

  // The member's value, or nullptr when this is not an object or has no such key.
  const JsonValue* find(std::string_view key) const;

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object>
      value_;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Defined here, where a member is a complete type.
inline JsonValue::JsonValue(bool b) : value_(b) {}
inline JsonValue::JsonValue(std::int64_t i) : value_(i) {}
inline JsonValue::JsonValue(double d) : value_(d) {}
inline JsonValue::JsonValue(std::string s) : value_(std::move(s)) {}
inline JsonValue::JsonValue(const char* s) : value_(std::string(s)) {}
inline JsonValue::JsonValue(JsonValue::Array a) : value_(std::move(a)) {}

// Parses JSON text (RFC 8259, UTF-8) into a value. Messages are the reader's,
// with " at line L column C". Strings must be valid UTF-8 with paired surrogate
// escapes; an escape without its pair fails with "lone leading surrogate in
// hex escape", whichever half it is. At most 127 arrays and objects may be
// open at once: the 128th fails with "recursion limit exceeded", so no nesting
// can exhaust the stack. When an object repeats a key, the last occurrence
// wins.
Result<JsonValue> parse_json_value(std::string_view text);

// How a type error describes the value it met: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_found(const JsonValue& value);

}  // namespace quorvel

#endif  // QUORVEL_STORE_JSON_VALUE_H_
