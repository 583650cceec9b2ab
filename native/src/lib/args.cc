#include "lib/args.h"

#include <utility>

#include "store/json_value.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

// The key's value, null when the key is missing (also when the arguments
// are not an object).
// A raw byte payload has no value at all, which `bytes` reports.
struct Lookup {
  const JsonValue* value = nullptr;
  bool bytes = false;
};

Lookup look_up(const Payload& payload, std::string_view key) {
  if (payload.json() == nullptr) return {nullptr, true};
  return {payload.json()->find(key), false};
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string missing_required_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

namespace {

// One keyed argument of a required kind: present, then read.
template <typename T, typename Read>
Result<T> required(std::string_view command, const Payload& payload, std::string_view key, Read read) {
  const Lookup found = look_up(payload, key);
  if (found.bytes) return Result<T>::error(invalid_args(key, command, bytes_payload(command, key)));
  if (found.value == nullptr) {
    return Result<T>::error(invalid_args(key, command, missing_required_key(command, key)));
  }
  Result<T> value = read(*found.value);
  if (!value.ok()) return Result<T>::error(invalid_args(key, command, value.error()));
  return value;
}

// One keyed argument of an optional kind: missing or null is none.
template <typename T, typename Read>
Result<std::optional<T>> optional(std::string_view command, const Payload& payload, std::string_view key,
                                  Read read) {
  using Maybe = Result<std::optional<T>>;
  const Lookup found = look_up(payload, key);
  if (found.bytes) return Maybe::error(invalid_args(key, command, bytes_payload(command, key)));
  if (found.value == nullptr || found.value->is_null()) return std::optional<T>();
  Result<T> value = read(*found.value);
  if (!value.ok()) return Maybe::error(invalid_args(key, command, value.error()));
  return std::optional<T>(std::move(value).value());
}

}  // namespace

Result<std::string> ArgReader::text(std::string_view key) const {
  return required<std::string>(command_, payload_, key, read_arg_value<std::string>);
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
  return optional<std::string>(command_, payload_, key, read_arg_value<std::string>);
}

Result<std::int64_t> ArgReader::id(std::string_view key) const {
  return required<std::int64_t>(command_, payload_, key, read_arg_value<std::int64_t>);
}

Result<std::optional<std::int64_t>> ArgReader::optional_id(std::string_view key) const {
  return optional<std::int64_t>(command_, payload_, key, read_arg_value<std::int64_t>);
}

Result<std::uint64_t> ArgReader::index(std::string_view key) const {
  return required<std::uint64_t>(command_, payload_, key, read_arg_value<std::uint64_t>);
}

Result<std::optional<double>> ArgReader::optional_number(std::string_view key) const {
  return optional<double>(command_, payload_, key, read_arg_value<double>);
}

Result<bool> ArgReader::flag(std::string_view key) const {
  return required<bool>(command_, payload_, key, read_arg_value<bool>);
}

Result<std::vector<std::string>> ArgReader::text_list(std::string_view key) const {
  return required<std::vector<std::string>>(command_, payload_, key, read_arg_value<std::vector<std::string>>);
}

Result<std::vector<Tier>> ArgReader::tier_list(std::string_view key) const {
  return required<std::vector<Tier>>(command_, payload_, key, read_tier_list);
}

Result<std::vector<DateRange>> ArgReader::date_range_list(std::string_view key) const {
  return required<std::vector<DateRange>>(command_, payload_, key, read_date_range_list);
}

Result<PrintSettings> ArgReader::print_settings(std::string_view key) const {
  return required<PrintSettings>(command_, payload_, key, read_print_settings_any);
}

}  // namespace quorvel
