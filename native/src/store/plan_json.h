#ifndef QUORVEL_STORE_PLAN_JSON_H_
#define QUORVEL_STORE_PLAN_JSON_H_

#include <string>
#include <string_view>
#include <vector>

#include "store/json_value.h"
#include "store/records.h"
#include "store/result.h"

// The records' JSON forms: keys in declared field order, every field written.
namespace quorvel {

// The plan file and export text: two-space indent, LF, no final line break.
// Cannot fail.
std::string write_contents_pretty(const Contents& contents);

// Compact forms, without any white space, as commands answer.
std::string to_compact_json(const Node& v);
std::string to_compact_json(const Milestone& v);
std::string to_compact_json(const Person& v);
std::string to_compact_json(const DateRange& v);
std::string to_compact_json(const Tier& v);
std::string to_compact_json(const Snapshot& v);
std::string to_compact_json(const PrintSettings& v);
std::string to_compact_json(const PlanData& v);
std::string to_compact_json(const Contents& v);
std::string to_compact_json(const std::vector<Node>& v);
std::string to_compact_json(const std::vector<Milestone>& v);
std::string to_compact_json(const std::vector<Person>& v);
std::string to_compact_json(const std::vector<DateRange>& v);
std::string to_compact_json(const std::vector<Tier>& v);
std::string to_compact_json(const std::vector<Snapshot>& v);
std::string to_compact_json(const std::vector<std::string>& v);
std::string to_compact_json(const std::string& v);  // a JSON string
std::string to_compact_json(const char* v);         // a JSON string, not a bool
std::string to_compact_json(bool v);
// No value: "null".
std::string compact_null();

// The plan file's bytes: keys and string values must be valid UTF-8 (values of
// unknown keys are only checked for syntax, however deep). Messages end with
// " at line L column C". Linear in the size of the text; nothing is kept of a
// text that fails.
Result<Contents> read_plan_bytes(std::string_view bytes);
// The text given to import: as read_plan_bytes. Such text arrives as a JSON
// string and so is UTF-8 already; it is checked all the same.
Result<Contents> read_plan_text(std::string_view text);

// Records inside parsed command arguments. Object members are visited in
// ascending key order; messages carry no position.
Result<std::vector<Tier>> read_tier_list(const JsonValue& value);
Result<std::vector<DateRange>> read_date_range_list(const JsonValue& value);
Result<PrintSettings> read_print_settings_array(const JsonValue& value);
Result<PrintSettings> read_print_settings_object(const JsonValue& value);
// Either form; any other value fails with {what} "struct PrintSettings", as
// each of the two above does with anything but its own kind.
Result<PrintSettings> read_print_settings_any(const JsonValue& value);

// One argument value of a plain kind, under the same rules and messages:
// T is std::string, std::int64_t ("i64"), std::uint64_t ("usize"), double
// ("f64", any number), bool or std::vector<std::string>.
template <typename T>
Result<T> read_arg_value(const JsonValue& value);

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_JSON_H_
