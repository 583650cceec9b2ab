#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "store/json_errors.h"
#include "store/plan_json.h"
#include "store/plan_json_fields.h"

namespace quorvel {
namespace {

// Reads typed values, records included, out of parsed JSON; the first
// failure keeps its message.
class ValueReader {
 public:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  const std::string& error() const { return error_; }

  bool read_value(const JsonValue& v, std::string& out) {
    if (!v.is_string()) return invalid_type(v, "a string");
    out = v.as_string();
    return true;
  }

  bool read_value(const JsonValue& v, bool& out) {
    if (!v.is_bool()) return invalid_type(v, "a boolean");
    out = v.as_bool();
    return true;
  }

  bool read_value(const JsonValue& v, double& out) {
    if (!v.is_number()) return invalid_type(v, "f64");
    out = v.to_double();
    return true;
  }

  bool read_value(const JsonValue& v, std::int64_t& out) { return read_integer(v, out, "i64"); }
  bool read_value(const JsonValue& v, std::int32_t& out) { return read_integer(v, out, "i32"); }
  bool read_value(const JsonValue& v, std::uint32_t& out) { return read_integer(v, out, "u32"); }
  bool read_value(const JsonValue& v, std::uint64_t& out) { return read_integer(v, out, "usize"); }

  template <typename T>
  bool read_value(const JsonValue& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return read_value(v, out.emplace());
  }

  template <typename T>
  bool read_value(const JsonValue& v, std::vector<T>& out) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const JsonValue& element : v.as_array()) {
      out.emplace_back();
      if (!read_value(element, out.back())) return false;
    }
    return true;
  }

  template <typename R>
    requires kIsRecord<R>
  bool read_value(const JsonValue& v, R& out) {
    if (v.is_object()) return read_object_form(v, out);
    if (v.is_array()) return read_array_form(v, out);
    return invalid_type(v, Shape<R>::kStruct);
  }

  bool invalid_type(const JsonValue& v, std::string_view what) {
    return fail(invalid_type_message(describe_found(v), what));
  }

 private:
  template <typename R>
  struct FieldReader {
    template <std::size_t I>
    static bool at(ValueReader& reader, const JsonValue& v, R& out) {
      return reader.read_value(v, member<I>(out));
    }
  };

  // Integers keep their kind, so only an unsigned one can be too large and
  // only a negative one too small.
  template <typename T>
  bool read_integer(const JsonValue& v, T& out, std::string_view what) {
    if (v.is_uint()) {
      if (v.as_uint() > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return fail(invalid_value_message(describe_found(v), what));
      }
      out = static_cast<T>(v.as_uint());
      return true;
    }
    if (v.is_int()) {
      const std::int64_t i = v.as_int();
      if ((i < 0 && (std::is_unsigned_v<T> || i < static_cast<std::int64_t>(std::numeric_limits<T>::min()))) ||
          (i > 0 && static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
        return fail(invalid_value_message(describe_found(v), what));
      }
      out = static_cast<T>(i);
      return true;
    }
    return invalid_type(v, what);
  }

  template <typename R>
  bool read_object_form(const JsonValue& v, R& out) {
    constexpr auto& names = kFieldNames<R>;
    std::uint32_t seen = 0;
    // Members come in ascending key order, which decides which problem is first.
    for (const JsonMember& m : v.as_object()) {
      for (std::size_t i = 0; i < kFieldCount<R>; ++i) {
        if (names[i] != m.key) continue;
        if (!kFieldTable<R, FieldReader<R>>[i](*this, m.value, out)) return false;
        seen |= 1u << i;
        break;
      }
    }
    if (std::size_t missing = first_missing<R>(seen); missing != kFieldCount<R>) {
      return fail(missing_field_message(names[missing]));
    }
    return true;
  }

  template <typename R>
  bool read_array_form(const JsonValue& v, R& out) {
    const JsonValue::Array& elements = v.as_array();
    for (std::size_t i = 0; i < kFieldCount<R>; ++i) {
      if (i == elements.size()) {
        if constexpr (short_array_takes_defaults<R>()) {
          return true;
        } else {
          return fail(invalid_length_message(i, too_short_text<R>()));
        }
      }
      if (!kFieldTable<R, FieldReader<R>>[i](*this, elements[i], out)) return false;
    }
    if (elements.size() > kFieldCount<R>) {
      return fail(invalid_length_message(elements.size(), "fewer elements in array"));
    }
    return true;
  }

  std::string error_;
};

enum class Form { kAny, kArray, kObject };

// A value of T, or for a record only the one form: the other is then blamed
// like any value that is no record.
template <typename T>
Result<T> read_one(const JsonValue& value, Form form = Form::kAny) {
  ValueReader reader;
  T out{};
  bool ok;
  if constexpr (kIsRecord<T>) {
    bool refused = (form == Form::kArray && !value.is_array()) || (form == Form::kObject && !value.is_object());
    ok = refused ? reader.invalid_type(value, Shape<T>::kStruct) : reader.read_value(value, out);
  } else {
    ok = reader.read_value(value, out);
  }
  if (!ok) return Result<T>::error(reader.error());
  return out;
}

}  // namespace

Result<std::vector<Tier>> read_tier_list(const JsonValue& value) { return read_one<std::vector<Tier>>(value); }

Result<std::vector<DateRange>> read_date_range_list(const JsonValue& value) {
  return read_one<std::vector<DateRange>>(value);
}

Result<PrintSettings> read_print_settings_array(const JsonValue& value) {
  return read_one<PrintSettings>(value, Form::kArray);
}

Result<PrintSettings> read_print_settings_object(const JsonValue& value) {
  return read_one<PrintSettings>(value, Form::kObject);
}

Result<PrintSettings> read_print_settings_any(const JsonValue& value) { return read_one<PrintSettings>(value); }

template <typename T>
Result<T> read_arg_value(const JsonValue& value) {
  return read_one<T>(value);
}

template Result<std::string> read_arg_value(const JsonValue&);
template Result<std::int64_t> read_arg_value(const JsonValue&);
template Result<std::uint64_t> read_arg_value(const JsonValue&);
template Result<double> read_arg_value(const JsonValue&);
template Result<bool> read_arg_value(const JsonValue&);
template Result<std::vector<std::string>> read_arg_value(const JsonValue&);

}  // namespace quorvel
