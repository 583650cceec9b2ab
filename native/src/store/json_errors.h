#ifndef QUORVEL_STORE_JSON_ERRORS_H_
#define QUORVEL_STORE_JSON_ERRORS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The texts of the JSON readers' value errors, each spelled once. Readers of
// text add " at line L column C"; readers of parsed values add nothing.
namespace quorvel {

// "invalid type: {found}, expected {what}"
std::string invalid_type_message(std::string_view found, std::string_view what);
// "invalid value: {found}, expected {what}"
std::string invalid_value_message(std::string_view found, std::string_view what);
// "invalid length {len}, expected {what}"
std::string invalid_length_message(std::size_t len, std::string_view what);
// "missing field `{field}`"
std::string missing_field_message(std::string_view field);
// "duplicate field `{field}`"
std::string duplicate_field_message(std::string_view field);

// {found} descriptions.
std::string found_null();
std::string found_bool(bool b);
std::string found_integer(std::int64_t i);
std::string found_unsigned(std::uint64_t u);
std::string found_float(double d);  // the number as the writer writes it
std::string found_string(std::string_view s);
std::string found_sequence();
std::string found_map();

// " at line {line} column {column}", where `end` is one past the blamed byte
// of `text` and the column counts the bytes of its line up to it.
std::string position_suffix(std::string_view text, std::size_t end);

}  // namespace quorvel

#endif  // QUORVEL_STORE_JSON_ERRORS_H_
