#include <cstdint>
#include <limits>
#include <optional>

#include "store/json_errors.h"
#include "store/json_reader.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

class PlanReader;

enum class Missing { kRequired, kNone, kDefault };

template <typename R>
struct Field {
  std::string_view name;
  Missing missing;
  bool (*read)(PlanReader&, R&);
};

// One record type: its fields in declared order, and how its array form
// reports too few elements ("struct Node with 8 elements"), or empty when the
// missing trailing fields take their defaults.
template <typename R>
struct Shape;

// Reads records straight from the text, with no document in between.
class PlanReader {
 public:
  explicit PlanReader(std::string_view text) : r_(text) {}

  JsonReader& json() { return r_; }

  bool read_i64(std::int64_t& out) { return read_integer(out, "i64"); }
  bool read_i32(std::int32_t& out) { return read_integer(out, "i32"); }
  bool read_u32(std::uint32_t& out) { return read_integer(out, "u32"); }

  bool read_f64(double& out) {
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

  bool read_bool(bool& out) {
    int c = r_.peek();
    if (c == 't') {
      r_.advance();
      out = true;
      return r_.read_literal_rest("rue");
    }
    if (c == 'f') {
      r_.advance();
      out = false;
      return r_.read_literal_rest("alse");
    }
    return invalid_type(c, "a boolean");
  }

  bool read_string(std::string& out) {
    int c = r_.peek();
    if (c != '"') return invalid_type(c, "a string");
    std::string_view s;
    if (!r_.read_string(s)) return false;
    out.assign(s.data(), s.size());
    return true;
  }

  template <typename T, typename ReadInner>
  bool read_optional(std::optional<T>& out, ReadInner read_inner) {
    if (r_.peek() == 'n') {
      r_.advance();
      out.reset();
      return r_.read_literal_rest("ull");
    }
    return read_inner(out.emplace());
  }

  bool read_optional_i64(std::optional<std::int64_t>& out) {
    return read_optional(out, [this](std::int64_t& v) { return read_i64(v); });
  }
  bool read_optional_f64(std::optional<double>& out) {
    return read_optional(out, [this](double& v) { return read_f64(v); });
  }
  bool read_optional_string(std::optional<std::string>& out) {
    return read_optional(out, [this](std::string& v) { return read_string(v); });
  }

  bool read_strings(std::vector<std::string>& out) {
    return read_list(out, [this](std::string& v) { return read_string(v); });
  }

  template <typename R>
  bool read_records(std::vector<R>& out) {
    return read_list(out, [this](R& v) { return read_record(v); });
  }

  template <typename R>
  bool read_record(R& out) {
    int c = r_.peek();
    if (c == '{') return r_.enter() && read_object_form(out) && r_.leave();
    if (c == '[') return r_.enter() && read_array_form(out) && r_.leave();
    return invalid_type(c, Shape<R>::kStructName);
  }

 private:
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
      case 'n':
        r_.advance();
        if (!r_.read_literal_rest("ull")) return false;
        found = found_null();
        break;
      case 't':
        r_.advance();
        if (!r_.read_literal_rest("rue")) return false;
        found = found_bool(true);
        break;
      case 'f':
        r_.advance();
        if (!r_.read_literal_rest("alse")) return false;
        found = found_bool(false);
        break;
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

  template <typename T, typename ReadElement>
  bool read_list(std::vector<T>& out, ReadElement read_element) {
    int c = r_.peek();
    if (c != '[') return invalid_type(c, "a sequence");
    if (!r_.enter()) return false;
    out.clear();
    return r_.read_elements(out, read_element) && r_.leave();
  }

  template <typename R>
  bool read_object_form(R& out) {
    constexpr auto& fields = Shape<R>::kFields;
    constexpr std::size_t kCount = std::size(fields);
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
        if (fields[candidate].name == key) {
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
        return r_.fail_here(duplicate_field_message(fields[index].name));
      }
      seen |= 1u << index;
      hint = index + 1 == kCount ? 0 : index + 1;
      if (!r_.expect_colon() || !fields[index].read(*this, out)) return false;
    }
    r_.close();
    for (std::size_t i = 0; i < kCount; ++i) {
      if (fields[i].missing == Missing::kRequired && !(seen & (1u << i))) {
        return r_.fail_here(missing_field_message(fields[i].name));
      }
    }
    return true;
  }

  template <typename R>
  bool read_array_form(R& out) {
    constexpr auto& fields = Shape<R>::kFields;
    constexpr std::size_t kCount = std::size(fields);
    bool first = true;
    for (std::size_t i = 0; i < kCount; ++i) {
      bool more;
      if (!r_.next_element(first, more)) return false;
      if (!more) {
        r_.close();
        if (Shape<R>::kTooShort.empty()) return true;
        return r_.fail_here(invalid_length_message(i, Shape<R>::kTooShort));
      }
      if (!fields[i].read(*this, out)) return false;
    }
    return r_.close_full_array();
  }

  JsonReader r_;
};

template <>
struct Shape<DateRange> {
  static constexpr std::string_view kStructName = "struct DateRange";
  static constexpr std::string_view kTooShort = "struct DateRange with 2 elements";
  static constexpr Field<DateRange> kFields[] = {
      {"from", Missing::kRequired, [](PlanReader& r, DateRange& v) { return r.read_string(v.from); }},
      {"to", Missing::kRequired, [](PlanReader& r, DateRange& v) { return r.read_string(v.to); }},
  };
};

template <>
struct Shape<Node> {
  static constexpr std::string_view kStructName = "struct Node";
  static constexpr std::string_view kTooShort = "struct Node with 8 elements";
  static constexpr Field<Node> kFields[] = {
      {"id", Missing::kRequired, [](PlanReader& r, Node& v) { return r.read_i64(v.id); }},
      {"parent_id", Missing::kNone,
       [](PlanReader& r, Node& v) { return r.read_optional_i64(v.parent_id); }},
      {"order", Missing::kRequired, [](PlanReader& r, Node& v) { return r.read_i32(v.order); }},
      {"title", Missing::kRequired, [](PlanReader& r, Node& v) { return r.read_string(v.title); }},
      {"roles", Missing::kRequired, [](PlanReader& r, Node& v) { return r.read_strings(v.roles); }},
      {"guesstimate_days", Missing::kNone,
       [](PlanReader& r, Node& v) { return r.read_optional_f64(v.guesstimate_days); }},
      {"note", Missing::kNone, [](PlanReader& r, Node& v) { return r.read_optional_string(v.note); }},
      {"placed_at", Missing::kNone,
       [](PlanReader& r, Node& v) { return r.read_optional_string(v.placed_at); }},
  };
};

template <>
struct Shape<Milestone> {
  static constexpr std::string_view kStructName = "struct Milestone";
  static constexpr std::string_view kTooShort = "struct Milestone with 3 elements";
  static constexpr Field<Milestone> kFields[] = {
      {"id", Missing::kRequired, [](PlanReader& r, Milestone& v) { return r.read_i64(v.id); }},
      {"title", Missing::kRequired, [](PlanReader& r, Milestone& v) { return r.read_string(v.title); }},
      {"date", Missing::kRequired, [](PlanReader& r, Milestone& v) { return r.read_string(v.date); }},
  };
};

template <>
struct Shape<Person> {
  static constexpr std::string_view kStructName = "struct Person";
  static constexpr std::string_view kTooShort = "struct Person with 4 elements";
  static constexpr Field<Person> kFields[] = {
      {"id", Missing::kRequired, [](PlanReader& r, Person& v) { return r.read_i64(v.id); }},
      {"name", Missing::kRequired, [](PlanReader& r, Person& v) { return r.read_string(v.name); }},
      {"roles", Missing::kRequired, [](PlanReader& r, Person& v) { return r.read_strings(v.roles); }},
      {"blocks", Missing::kRequired, [](PlanReader& r, Person& v) { return r.read_records(v.blocks); }},
  };
};

template <>
struct Shape<Tier> {
  static constexpr std::string_view kStructName = "struct Tier";
  static constexpr std::string_view kTooShort = "";
  static constexpr Field<Tier> kFields[] = {
      {"name", Missing::kDefault, [](PlanReader& r, Tier& v) { return r.read_string(v.name); }},
      {"short", Missing::kDefault, [](PlanReader& r, Tier& v) { return r.read_string(v.short_); }},
      {"note", Missing::kDefault, [](PlanReader& r, Tier& v) { return r.read_string(v.note); }},
  };
};

template <>
struct Shape<PlanData> {
  static constexpr std::string_view kStructName = "struct PlanData";
  static constexpr std::string_view kTooShort = "struct PlanData with 6 elements";
  static constexpr Field<PlanData> kFields[] = {
      {"nodes", Missing::kRequired, [](PlanReader& r, PlanData& v) { return r.read_records(v.nodes); }},
      {"milestones", Missing::kRequired,
       [](PlanReader& r, PlanData& v) { return r.read_records(v.milestones); }},
      {"people", Missing::kRequired, [](PlanReader& r, PlanData& v) { return r.read_records(v.people); }},
      {"tiers", Missing::kRequired, [](PlanReader& r, PlanData& v) { return r.read_records(v.tiers); }},
      {"respect_weekends", Missing::kRequired,
       [](PlanReader& r, PlanData& v) { return r.read_bool(v.respect_weekends); }},
      {"note", Missing::kRequired, [](PlanReader& r, PlanData& v) { return r.read_string(v.note); }},
  };
};

template <>
struct Shape<Snapshot> {
  static constexpr std::string_view kStructName = "struct Snapshot";
  static constexpr std::string_view kTooShort = "struct Snapshot with 4 elements";
  static constexpr Field<Snapshot> kFields[] = {
      {"id", Missing::kRequired, [](PlanReader& r, Snapshot& v) { return r.read_i64(v.id); }},
      {"taken_at", Missing::kRequired, [](PlanReader& r, Snapshot& v) { return r.read_i64(v.taken_at); }},
      {"label", Missing::kNone,
       [](PlanReader& r, Snapshot& v) { return r.read_optional_string(v.label); }},
      {"data", Missing::kRequired, [](PlanReader& r, Snapshot& v) { return r.read_record(v.data); }},
  };
};

template <>
struct Shape<PrintSettings> {
  using P = PrintSettings;
  static constexpr std::string_view kStructName = "struct PrintSettings";
  static constexpr std::string_view kTooShort = "";
  static constexpr Field<P> kFields[] = {
      {"rows", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_string(v.rows); }},
      {"layout", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_string(v.layout); }},
      {"density", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_string(v.density); }},
      {"tier", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_string(v.tier); }},
      {"days", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_string(v.days); }},
      {"page_per_phase", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.page_per_phase); }},
      {"roles", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.roles); }},
      {"dates", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.dates); }},
      {"notes", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.notes); }},
      {"ticks", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.ticks); }},
      {"milestones", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.milestones); }},
      {"plan_note", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_bool(v.plan_note); }},
      {"part", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_optional_i64(v.part); }},
      {"stage", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_optional_i64(v.stage); }},
      {"who", Missing::kDefault, [](PlanReader& r, P& v) { return r.read_optional_string(v.who); }},
  };
};

template <>
struct Shape<Contents> {
  using C = Contents;
  static constexpr std::string_view kStructName = "struct Contents";
  static constexpr std::string_view kTooShort = "";
  static constexpr Field<C> kFields[] = {
      {"next_id", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_i64(v.next_id); }},
      {"nodes", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_records(v.nodes); }},
      {"milestones", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_records(v.milestones); }},
      {"people", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_records(v.people); }},
      {"snapshots", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_records(v.snapshots); }},
      {"tiers", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_records(v.tiers); }},
      {"respect_weekends", Missing::kDefault,
       [](PlanReader& r, C& v) { return r.read_bool(v.respect_weekends); }},
      {"note", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_string(v.note); }},
      {"auto_snapshot_on_restore", Missing::kDefault,
       [](PlanReader& r, C& v) { return r.read_bool(v.auto_snapshot_on_restore); }},
      {"print", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_record(v.print); }},
      {"schema_version", Missing::kDefault, [](PlanReader& r, C& v) { return r.read_u32(v.schema_version); }},
  };
};

Result<Contents> read_plan(std::string_view text) {
  PlanReader reader(text);
  Contents contents;
  if (!reader.read_record(contents) || !reader.json().finish()) {
    return Result<Contents>::error(reader.json().message());
  }
  return contents;
}

}  // namespace

Result<Contents> read_plan_bytes(std::string_view bytes) { return read_plan(bytes); }

Result<Contents> read_plan_text(std::string_view text) { return read_plan(text); }

}  // namespace quorvel
