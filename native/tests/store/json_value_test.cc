#include "store/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

TEST(JsonValueTest, ParsesEveryKind) {
  Result<JsonValue> r = parse_json_value(
      " {\"b\": [null, true, false, -9223372036854775808, 9223372036854775807, 9223372036854775808,"
      " 18446744073709551615, 18446744073709551616, -0, 1.5e2, \"s\\u00e9\"], \"a\": {}} ");
  ASSERT_TRUE(r.ok()) << r.error();
  const JsonValue& v = r.value();
  ASSERT_TRUE(v.is_object());
  ASSERT_EQ(v.as_object().size(), 2u);
  EXPECT_EQ(v.as_object()[0].key, "a");  // ascending key order
  EXPECT_TRUE(v.find("a")->is_object());
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_EQ(JsonValue(5.0).find("a"), nullptr);

  const JsonValue& b = *v.find("b");
  ASSERT_EQ(b.size(), 11u);
  EXPECT_TRUE(b[0].is_null());
  EXPECT_TRUE(b[1].as_bool());
  EXPECT_FALSE(b[2].as_bool());
  EXPECT_EQ(b[3].as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(b[4].as_int(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(b[5].as_uint(), 9223372036854775808u);
  EXPECT_EQ(b[6].as_uint(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(b[7].is_double());
  EXPECT_EQ(b[7].as_double(), 18446744073709551616.0);
  EXPECT_TRUE(b[8].is_double());
  EXPECT_TRUE(std::signbit(b[8].as_double()));
  EXPECT_EQ(b[9].as_double(), 150.0);
  EXPECT_EQ(b[10].as_string(), "s\xc3\xa9");
  EXPECT_TRUE(b[4].is_integer() && b[5].is_integer() && b[9].is_number() && !b[10].is_number());
}

TEST(JsonValueTest, NumbersRoundToTheNearestDouble) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0e999999999999999999", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.0000000000000000000000000000000001e-300", 0.0},
      {"2.4703282292062328e-324", 5e-324},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"100000000000000000000000", 1e23},
      {"-18446744073709551616", -18446744073709551616.0},
      {"0.1", 0.1},
  };
  for (const auto& c : cases) {
    Result<JsonValue> r = parse_json_value(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
    ASSERT_TRUE(r.value().is_double()) << c.text;
    EXPECT_EQ(r.value().as_double(), c.value) << c.text;
    EXPECT_EQ(std::signbit(r.value().as_double()), std::signbit(c.value)) << c.text;
  }
  EXPECT_EQ(parse_json_value("1.7976931348623159e308").error(), "number out of range at line 1 column 22");
  EXPECT_EQ(parse_json_value("[1e999999999999999999]").error(), "number out of range at line 1 column 21");
}

TEST(JsonValueTest, LaterDuplicateKeyWins) {
  Result<JsonValue> r = parse_json_value(R"({"k":1,"a":0,"k":2})");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().as_object().size(), 2u);
  EXPECT_EQ(r.value().find("k")->as_int(), 2);
}

TEST(JsonValueTest, DescribesWhatItFound) {
  const struct {
    const char* text;
    const char* found;
  } cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"-3", "integer `-3`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"2", "integer `2`"},
      {"2.0", "floating point `2.0`"},
      {"1e3", "floating point `1000.0`"},
      {"\"a\\\"\\\\\\n\"", "string \"a\\\"\\\\\\n\""},
      {"[]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) {
    Result<JsonValue> r = parse_json_value(c.text);
    ASSERT_TRUE(r.ok()) << c.text;
    EXPECT_EQ(describe_found(r.value()), c.found);
  }
}

TEST(JsonValueTest, RefusesWithPositions) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      // A leading surrogate that no trailing one follows (half an emoji) is
      // named for what it is, the escape itself blamed.
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"a\\ud800b\"", "lone leading surrogate in hex escape at line 1 column 8"},
      {"\"\\ud800\\n\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800", "EOF while parsing a string at line 1 column 7"},
      {"\"\\ud83d\\ude00\"", "(parsed)"},
      {"1e309", "number out of range at line 1 column 5"},
      {"[\n  tru\n]", "expected ident at line 3 column 0"},
      {std::string(127, '[') + std::string(127, ']'), "(parsed)"},
      {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
      {std::string(1000000, '['), "recursion limit exceeded at line 1 column 128"},
      {std::string(1000000, '{'), "key must be a string at line 1 column 2"},
      {[] {
         std::string s;
         for (int i = 0; i < 1000000; ++i) s += "{\"a\":";
         return s;
       }(),
       "recursion limit exceeded at line 1 column 636"},
  };
  for (const auto& c : cases) {
    Result<JsonValue> r = parse_json_value(c.text);
    EXPECT_EQ(r.ok() ? "(parsed)" : r.error(), c.message) << c.text.substr(0, 20);
  }
}

}  // namespace
}  // namespace quorvel
