#ifndef QUORVEL_STORE_TEXT_H_
#define QUORVEL_STORE_TEXT_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

// `text` without the characters of the Unicode White_Space property at
// either end. Bytes that are not valid UTF-8 count as other characters.
std::string_view trim_white_space(std::string_view text);
std::string trimmed(std::string_view text);

// Well-formed UTF-8. Inline: the JSON reader checks every string with it.
inline bool is_valid_utf8(std::string_view text) {
  // No overlong forms, surrogates or values above U+10FFFF; eight ASCII
  // bytes at a time.
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    if (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & kHighs) == 0) {
        p += 8;
        continue;
      }
    }
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c < 0xC2) {
      return false;
    } else if (c < 0xE0) {
      if (end - p < 2 || (p[1] & 0xC0) != 0x80) return false;
      p += 2;
    } else if (c < 0xF0) {
      if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return false;
      if (c == 0xE0 && p[1] < 0xA0) return false;   // overlong
      if (c == 0xED && p[1] >= 0xA0) return false;  // surrogate
      p += 3;
    } else if (c < 0xF5) {
      if (end - p < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80) {
        return false;
      }
      if (c == 0xF0 && p[1] < 0x90) return false;   // overlong
      if (c == 0xF4 && p[1] >= 0x90) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace quorvel

#endif  // QUORVEL_STORE_TEXT_H_
