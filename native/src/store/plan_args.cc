#include <cstdint>
#include <optional>

#include "store/json_errors.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

// Reads records from parsed values; the first failure keeps its message.
class ArgReader {
 public:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  const std::string& error() const { return error_; }

  bool read_string(const JsonValue& v, std::string& out) {
    if (!v.is_string()) return fail(invalid_type_message(describe_found(v), "a string"));
    out = v.as_string();
    return true;
  }

  bool read_bool(const JsonValue& v, bool& out) {
    if (!v.is_bool()) return fail(invalid_type_message(describe_found(v), "a boolean"));
    out = v.as_bool();
    return true;
  }

  bool read_optional_i64(const JsonValue& v, std::optional<std::int64_t>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (v.is_int()) {
      out = v.as_int();
      return true;
    }
    if (v.is_uint()) return fail(invalid_value_message(describe_found(v), "i64"));
    return fail(invalid_type_message(describe_found(v), "i64"));
  }

  bool read_optional_string(const JsonValue& v, std::optional<std::string>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return read_string(v, out.emplace());
  }

  template <typename R>
  bool read_record(const JsonValue& v, R& out);

  template <typename R>
  bool read_list(const JsonValue& v, std::vector<R>& out) {
    if (!v.is_array()) return fail(invalid_type_message(describe_found(v), "a sequence"));
    out.clear();
    out.reserve(v.size());
    for (const JsonValue& element : v.as_array()) {
      out.emplace_back();
      if (!read_record(element, out.back())) return false;
    }
    return true;
  }

 private:
  std::string error_;
};

template <typename R>
struct ArgField {
  std::string_view name;
  bool required;
  bool (*read)(ArgReader&, const JsonValue&, R&);
};

template <typename R>
struct ArgShape;

template <>
struct ArgShape<DateRange> {
  static constexpr std::string_view kStructName = "struct DateRange";
  static constexpr std::string_view kTooShort = "struct DateRange with 2 elements";
  static constexpr ArgField<DateRange> kFields[] = {
      {"from", true, [](ArgReader& r, const JsonValue& v, DateRange& o) { return r.read_string(v, o.from); }},
      {"to", true, [](ArgReader& r, const JsonValue& v, DateRange& o) { return r.read_string(v, o.to); }},
  };
};

template <>
struct ArgShape<Tier> {
  static constexpr std::string_view kStructName = "struct Tier";
  static constexpr std::string_view kTooShort = "";
  static constexpr ArgField<Tier> kFields[] = {
      {"name", false, [](ArgReader& r, const JsonValue& v, Tier& o) { return r.read_string(v, o.name); }},
      {"short", false, [](ArgReader& r, const JsonValue& v, Tier& o) { return r.read_string(v, o.short_); }},
      {"note", false, [](ArgReader& r, const JsonValue& v, Tier& o) { return r.read_string(v, o.note); }},
  };
};

template <>
struct ArgShape<PrintSettings> {
  using P = PrintSettings;
  using V = JsonValue;
  static constexpr std::string_view kStructName = "struct PrintSettings";
  static constexpr std::string_view kTooShort = "";
  static constexpr ArgField<P> kFields[] = {
      {"rows", false, [](ArgReader& r, const V& v, P& o) { return r.read_string(v, o.rows); }},
      {"layout", false, [](ArgReader& r, const V& v, P& o) { return r.read_string(v, o.layout); }},
      {"density", false, [](ArgReader& r, const V& v, P& o) { return r.read_string(v, o.density); }},
      {"tier", false, [](ArgReader& r, const V& v, P& o) { return r.read_string(v, o.tier); }},
      {"days", false, [](ArgReader& r, const V& v, P& o) { return r.read_string(v, o.days); }},
      {"page_per_phase", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.page_per_phase); }},
      {"roles", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.roles); }},
      {"dates", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.dates); }},
      {"notes", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.notes); }},
      {"ticks", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.ticks); }},
      {"milestones", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.milestones); }},
      {"plan_note", false, [](ArgReader& r, const V& v, P& o) { return r.read_bool(v, o.plan_note); }},
      {"part", false, [](ArgReader& r, const V& v, P& o) { return r.read_optional_i64(v, o.part); }},
      {"stage", false, [](ArgReader& r, const V& v, P& o) { return r.read_optional_i64(v, o.stage); }},
      {"who", false, [](ArgReader& r, const V& v, P& o) { return r.read_optional_string(v, o.who); }},
  };
};

template <typename R>
bool read_object_form(ArgReader& r, const JsonValue& v, R& out) {
  constexpr auto& fields = ArgShape<R>::kFields;
  bool seen[std::size(fields)] = {};
  // Members come in ascending key order, which decides which problem is first.
  for (const JsonMember& member : v.as_object()) {
    for (std::size_t i = 0; i < std::size(fields); ++i) {
      if (fields[i].name != member.key) continue;
      if (!fields[i].read(r, member.value, out)) return false;
      seen[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (fields[i].required && !seen[i]) return r.fail(missing_field_message(fields[i].name));
  }
  return true;
}

template <typename R>
bool read_array_form(ArgReader& r, const JsonValue& v, R& out) {
  constexpr auto& fields = ArgShape<R>::kFields;
  const JsonValue::Array& elements = v.as_array();
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i == elements.size()) {
      if (ArgShape<R>::kTooShort.empty()) return true;
      return r.fail(invalid_length_message(i, ArgShape<R>::kTooShort));
    }
    if (!fields[i].read(r, elements[i], out)) return false;
  }
  if (elements.size() > std::size(fields)) {
    return r.fail(invalid_length_message(elements.size(), "fewer elements in array"));
  }
  return true;
}

template <typename R>
bool ArgReader::read_record(const JsonValue& v, R& out) {
  if (v.is_object()) return read_object_form(*this, v, out);
  if (v.is_array()) return read_array_form(*this, v, out);
  return fail(invalid_type_message(describe_found(v), ArgShape<R>::kStructName));
}

template <typename T>
Result<T> finish(ArgReader& reader, bool ok, T value) {
  if (!ok) return Result<T>::error(reader.error());
  return value;
}

template <typename R>
Result<std::vector<R>> read_record_list(const JsonValue& value) {
  ArgReader reader;
  std::vector<R> records;
  bool ok = reader.read_list(value, records);
  return finish(reader, ok, std::move(records));
}

enum class Form { kAny, kArray, kObject };

// A record in either form, or only the one: the other is then blamed like
// any value that is no record.
template <typename R>
Result<R> read_one_record(const JsonValue& value, Form form) {
  ArgReader reader;
  R record;
  bool refused = (form == Form::kArray && !value.is_array()) || (form == Form::kObject && !value.is_object());
  bool ok = refused ? reader.fail(invalid_type_message(describe_found(value), ArgShape<R>::kStructName))
                    : reader.read_record(value, record);
  return finish(reader, ok, std::move(record));
}

}  // namespace

Result<std::vector<Tier>> read_tier_list(const JsonValue& value) { return read_record_list<Tier>(value); }

Result<std::vector<DateRange>> read_date_range_list(const JsonValue& value) {
  return read_record_list<DateRange>(value);
}

Result<PrintSettings> read_print_settings_array(const JsonValue& value) {
  return read_one_record<PrintSettings>(value, Form::kArray);
}

Result<PrintSettings> read_print_settings_object(const JsonValue& value) {
  return read_one_record<PrintSettings>(value, Form::kObject);
}

Result<PrintSettings> read_print_settings_any(const JsonValue& value) {
  return read_one_record<PrintSettings>(value, Form::kAny);
}

}  // namespace quorvel
