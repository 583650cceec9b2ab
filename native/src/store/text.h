#ifndef QUORVEL_STORE_TEXT_H_
#define QUORVEL_STORE_TEXT_H_

#include <string>
#include <string_view>

namespace quorvel {

// `text` without the characters of the Unicode White_Space property at
// either end. Bytes that are not valid UTF-8 count as other characters.
std::string_view trim_white_space(std::string_view text);
std::string trimmed(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace quorvel

#endif  // QUORVEL_STORE_TEXT_H_
