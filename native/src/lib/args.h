#ifndef QUORVEL_LIB_ARGS_H_
#define QUORVEL_LIB_ARGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/result.h"

namespace quorvel {

class JsonValue;

// The arguments of one call: the JSON value the page sent (always an object
// from the page), or a raw byte payload, which no command accepts.
class Payload {
 public:
  // `json` must outlive the Payload.
  explicit Payload(const JsonValue& json) : json_(&json) {}
  static Payload raw_bytes() { return Payload(); }

  // Null for a raw byte payload.
  const JsonValue* json() const { return json_; }

 private:
  Payload() = default;
  const JsonValue* json_ = nullptr;
};

// The shell's texts for arguments it cannot decode; each is spelled once, here.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);
std::string missing_required_key(std::string_view command, std::string_view key);
std::string bytes_payload(std::string_view command, std::string_view key);

// Decodes the keyed arguments of one call, one kind per method. Keys match
// case-sensitively; keys nobody asks for are ignored; an optional kind
// decodes a missing key or `null` to none. Every failure comes back as the
// whole "invalid args `{key}` for command `{command}`: {reason}" text.
// `payload`'s JSON value must outlive the reader.
class ArgReader {
 public:
  ArgReader(std::string_view command, const Payload& payload) : command_(command), payload_(payload) {}

  std::string_view command() const { return command_; }

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<std::int64_t> id(std::string_view key) const;
  Result<std::optional<std::int64_t>> optional_id(std::string_view key) const;
  Result<std::uint64_t> index(std::string_view key) const;
  Result<std::optional<double>> optional_number(std::string_view key) const;
  Result<bool> flag(std::string_view key) const;
  Result<std::vector<std::string>> text_list(std::string_view key) const;
  Result<std::vector<Tier>> tier_list(std::string_view key) const;
  Result<std::vector<DateRange>> date_range_list(std::string_view key) const;
  Result<PrintSettings> print_settings(std::string_view key) const;

 private:
  std::string_view command_;
  Payload payload_;
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_ARGS_H_
