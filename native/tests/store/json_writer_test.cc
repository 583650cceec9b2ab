#include "store/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

TEST(JsonWriterTest, DoublesTakeTheShortestDigitsLaidOutByExponent) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.0, "2.0"},
      {3.0, "3.0"},
      {0.5, "0.5"},
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e-7, "1e-7"},
      {0.000001, "1e-6"},
      {0.00001, "0.00001"},
      {0.00125, "0.00125"},
      {1500.0, "1500.0"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {2.5e16, "2.5e+16"},
      {-2.5e16, "-2.5e+16"},
      {1.8446744073709552e19, "1.8446744073709552e+19"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    append_json_double(out, c.value);
    EXPECT_EQ(out, std::string("x") + c.text) << c.text;
  }
}

TEST(JsonWriterTest, StringsEscapeOnlyQuotesBackslashesAndControlBytes) {
  std::string all_controls;
  for (int c = 0; c < 0x20; ++c) all_controls += static_cast<char>(c);
  const struct {
    std::string value, text;
  } cases[] = {
      {"", "\"\""},
      {"plain / text", "\"plain / text\""},
      {"a\t\"b\"\\", "\"a\\t\\\"b\\\"\\\\\""},
      {all_controls,
       "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
       "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c"
       "\\u001d\\u001e\\u001f\""},
      {"\x7f\xc3\xa9\xf0\x9f\x98\x80\xff", "\"\x7f\xc3\xa9\xf0\x9f\x98\x80\xff\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonWriterTest, Integers) {
  std::string out;
  append_json_int(out, std::numeric_limits<std::int64_t>::min());
  out += ' ';
  append_json_int(out, 0);
  out += ' ';
  append_json_uint(out, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(out, "-9223372036854775808 0 18446744073709551615");
}

}  // namespace
}  // namespace quorvel
