#ifndef QUORVEL_STORE_JSON_WRITER_H_
#define QUORVEL_STORE_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

// Scalars in the one JSON form every writer of this program uses.
namespace quorvel {

// `s` between double quotes: `"` and `\` backslash-escaped, 08 09 0A 0C 0D as
// \b \t \n \f \r, other bytes below 20 as \u00xx; every other byte unchanged.
void append_json_string(std::string& out, std::string_view s);

// The shortest digits that read back as `d`, without exponent for exponents
// -5 to 15 and always with a "." there ("2.0", "0.00125", "1e+16", "1e-7");
// "0.0", "-0.0"; "null" when not finite.
void append_json_double(std::string& out, double d);

void append_json_int(std::string& out, std::int64_t i);
void append_json_uint(std::string& out, std::uint64_t u);

}  // namespace quorvel

#endif  // QUORVEL_STORE_JSON_WRITER_H_
