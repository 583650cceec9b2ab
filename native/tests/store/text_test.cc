#include "store/text.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TrimWhiteSpaceTest, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"  Design\t", "Design"},
      {" \t\n\v\f\r", ""},
      {"\xE3\x80\x80", ""},  // U+3000 ideographic space
      {"\xC2\x85\xC2\xA0x\xE1\x9A\x80", "x"},
      {"\xE2\x80\x80\xE2\x80\x8A" "a b" "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F", "a b"},
      {"a\xE3\x80\x80" "b", "a\xE3\x80\x80" "b"},  // inner white space stays
      // Not White_Space: zero width space U+200B, BOM U+FEFF, U+180E.
      {"\xE2\x80\x8B" "x" "\xEF\xBB\xBF", "\xE2\x80\x8B" "x" "\xEF\xBB\xBF"},
      {"\xE1\xA0\x8E", "\xE1\xA0\x8E"},
      {"\xA0x\x85", "\xA0x\x85"},  // lone continuation bytes are not spaces
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.text;
}

TEST(IsValidUtf8Test, RefusesMalformedSequences) {
  const struct {
    std::string_view text;
    bool valid;
  } cases[] = {
      {"plan.json", true},
      {"\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xFF", false},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x80", false},          // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace quorvel
