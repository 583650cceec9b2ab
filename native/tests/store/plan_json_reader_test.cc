#include <gtest/gtest.h>

#include <string>

#include "store/plan_json.h"

namespace quorvel {
namespace {

std::string error_of(std::string_view text) {
  Result<Contents> r = read_plan_bytes(text);
  return r.ok() ? "(read)" : r.error();
}

std::string node(std::string_view fields) { return "{\"nodes\":[{" + std::string(fields) + "}]}"; }

TEST(ReadPlanTest, SyntaxErrorsPointAtTheFault) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n  ", "EOF while parsing a value at line 2 column 2"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"{}\n  x", "trailing characters at line 2 column 3"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"tiers\":[", "EOF while parsing a list at line 1 column 10"},
      {"{\"tiers\":[{}", "EOF while parsing a list at line 1 column 12"},
      {"{\"tiers\":[{},", "EOF while parsing a value at line 1 column 13"},
      {"{\"note\":\"abc", "EOF while parsing a string at line 1 column 12"},
      {"{\"note\":\"abc\\", "EOF while parsing a string at line 1 column 13"},
      {"{\"note\":\"\\u12", "EOF while parsing a string at line 1 column 13"},
      {"{\"note\":", "EOF while parsing a value at line 1 column 8"},
      {"{\"note\"", "EOF while parsing an object at line 1 column 7"},
      {"{\"note\":\"\",", "EOF while parsing a value at line 1 column 11"},
      {"{\"note\" 1}", "expected `:` at line 1 column 9"},
      {"{\"tiers\":[{} {}]}", "expected `,` or `]` at line 1 column 14"},
      {"{\"note\":\"\" \"x\":1}", "expected `,` or `}` at line 1 column 12"},
      {"{\"note\":nul}", "expected ident at line 1 column 12"},
      {"{\"note\":nu", "EOF while parsing a value at line 1 column 10"},
      {"{\"respect_weekends\":tru}", "expected ident at line 1 column 24"},
      {"{\"note\":x}", "expected value at line 1 column 9"},
      {"{\"note\":\"\\q\"}", "invalid escape at line 1 column 11"},
      {"{\"note\":\"\\u12x4\"}", "invalid escape at line 1 column 14"},
      {"{\"note\":\"\\u0g", "invalid escape at line 1 column 13"},
      {"{\"note\":\"\\uD800\\u0g", "invalid escape at line 1 column 19"},
      {"{\"next_id\":01}", "invalid number at line 1 column 13"},
      {"{\"next_id\":-}", "invalid number at line 1 column 13"},
      {"{\"next_id\":-", "EOF while parsing a value at line 1 column 12"},
      {"{\"next_id\":1.}", "invalid number at line 1 column 14"},
      {"{\"next_id\":1.", "EOF while parsing a value at line 1 column 13"},
      {"{\"next_id\":1e}", "invalid number at line 1 column 14"},
      {"{\"next_id\":1e+", "EOF while parsing a value at line 1 column 14"},
      {"{\"next_id\":+1}", "expected value at line 1 column 12"},
      {"{\"next_id\":1e400}", "number out of range at line 1 column 16"},
      {"{\"next_id\":-1e400}", "number out of range at line 1 column 17"},
      {"{\"note\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
      {"{\"note\":\"\xff\"}", "invalid unicode code point at line 1 column 11"},
      {"{\"note\":\"\xc3\\n\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 13"},
      {"{\"note\":\"\xed\xa0\x80\"}", "invalid unicode code point at line 1 column 13"},
      {"{\"\xc0\xaf\":1}", "invalid unicode code point at line 1 column 5"},
      {"{\"note\":\"\\uDC00\"}", "lone leading surrogate in hex escape at line 1 column 15"},
      {"{\"note\":\"\\uD800\\u0041\"}", "lone leading surrogate in hex escape at line 1 column 21"},
      {"{\"note\":\"\\uD800x\"}", "unexpected end of hex escape at line 1 column 16"},
      {"{\"note\":\"\\uD800\\n\"}", "unexpected end of hex escape at line 1 column 17"},
      {"{\"note\":\"\\uD800", "EOF while parsing a string at line 1 column 15"},
      {"{\"tiers\":[],}", "trailing comma at line 1 column 13"},
      {"{\"tiers\":[{},]}", "trailing comma at line 1 column 14"},
      {"{\"tiers\":[{\"name\":\"a\",}]}", "trailing comma at line 1 column 23"},
      {"{5:1}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"{\"note\":\"\",5:1}", "key must be a string at line 1 column 12"},
      {"{\"note\":\"\" // c\n}", "expected `,` or `}` at line 1 column 12"},
      {"\f{}", "expected value at line 1 column 1"},
      {"{\"nodes\":[{\"id\":1,\"order\":0,\"title\":\"t\",\"roles\":[]}\n,]}", "trailing comma at line 2 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(ReadPlanTest, FieldErrorsPointAtTheFault) {
  const struct {
    std::string text, message;
  } cases[] = {
      // Missing: just after the closing brace of the object.
      {"{\"nodes\":[\n{\"id\":1,\"order\":0,\"roles\":[]}]}",
       "missing field `title` at line 2 column 29"},
      {"{\"nodes\":[{}]}", "missing field `id` at line 1 column 12"},
      {"{\"milestones\":[{\"title\":\"m\"}]}", "missing field `id` at line 1 column 28"},
      {"{\"people\":[{\"id\":1,\"name\":\"p\",\"roles\":[]}]}",
       "missing field `blocks` at line 1 column 41"},
      {"{\"snapshots\":[{\"id\":1,\"taken_at\":0}]}", "missing field `data` at line 1 column 35"},
      {"{\"snapshots\":[{\"id\":1,\"taken_at\":0,\"data\":{\"nodes\":[]}}]}",
       "missing field `milestones` at line 1 column 54"},
      {"{\"people\":[{\"id\":1,\"name\":\"p\",\"roles\":[],\"blocks\":[{\"to\":\"x\"}]}]}",
       "missing field `from` at line 1 column 61"},
      // Duplicate: up to the colon after the repeated key, white space included.
      {"{\"note\":\"a\",\"note\":\"b\"}", "duplicate field `note` at line 1 column 18"},
      {"{\"note\":\"a\",\"note\" :\"b\"}", "duplicate field `note` at line 1 column 19"},
      {"{\"note\":\"a\",\"note\"", "duplicate field `note` at line 1 column 18"},
      {"{\"n\\u006fte\":\"a\",\"note\":1}", "duplicate field `note` at line 1 column 23"},
      {node("\"id\":1,\"order\":0,\"title\":\"t\",\"roles\":[],\"id\":2"), "duplicate field `id` at line 1 column 55"},
      // Wrong type or range: the whole value, or up to the byte before a container.
      {"{\n\"next_id\": 1.0\n}", "invalid type: floating point `1.0`, expected i64 at line 2 column 14"},
      {"{\"next_id\":-0}", "invalid type: floating point `-0.0`, expected i64 at line 1 column 13"},
      {"{\"next_id\":9223372036854775808}",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 30"},
      {"{\"next_id\":18446744073709551615}",
       "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 31"},
      {"{\"next_id\":18446744073709551616}",
       "invalid type: floating point `1.8446744073709552e+19`, expected i64 at line 1 column 31"},
      {"{\"next_id\":-9223372036854775809}",
       "invalid type: floating point `-9.223372036854776e+18`, expected i64 at line 1 column 31"},
      {"{\"next_id\":1e3}", "invalid type: floating point `1000.0`, expected i64 at line 1 column 14"},
      {"{\"next_id\":\"7\"}", "invalid type: string \"7\", expected i64 at line 1 column 14"},
      {"{\"next_id\":\"a\\\"b\\\\\"}", "invalid type: string \"a\\\"b\\\\\", expected i64 at line 1 column 19"},
      {"{\"next_id\":\"a\\tb\\u0001\"}", "invalid type: string \"a\\tb\\u{1}\", expected i64 at line 1 column 23"},
      {"{\"next_id\":null}", "invalid type: null, expected i64 at line 1 column 15"},
      {"{\n  \"nodes\": [\n    5\n  ]\n}", "invalid type: integer `5`, expected struct Node at line 3 column 5"},
      {"{\"next_id\":[1]}", "invalid type: sequence, expected i64 at line 1 column 11"},
      {"{\"next_id\": {}}", "invalid type: map, expected i64 at line 1 column 12"},
      {"{\"schema_version\":-1}", "invalid value: integer `-1`, expected u32 at line 1 column 20"},
      {"{\"schema_version\":4294967296}",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
      {"{\"respect_weekends\":1}", "invalid type: integer `1`, expected a boolean at line 1 column 21"},
      {"{\"note\":false}", "invalid type: boolean `false`, expected a string at line 1 column 13"},
      {"{\"nodes\":{}}", "invalid type: map, expected a sequence at line 1 column 9"},
      {"{\"nodes\":[5]}", "invalid type: integer `5`, expected struct Node at line 1 column 11"},
      {"{\"print\":true}", "invalid type: boolean `true`, expected struct PrintSettings at line 1 column 13"},
      {"{\"print\":{\"part\":1.5}}", "invalid type: floating point `1.5`, expected i64 at line 1 column 20"},
      {"{\"print\":{\"who\":7}}", "invalid type: integer `7`, expected a string at line 1 column 17"},
      {"5", "invalid type: integer `5`, expected struct Contents at line 1 column 1"},
      {"\"x\"", "invalid type: string \"x\", expected struct Contents at line 1 column 3"},
      {"null", "invalid type: null, expected struct Contents at line 1 column 4"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {node("\"id\":1,\"order\":1.0"), "invalid type: floating point `1.0`, expected i32 at line 1 column 29"},
      {node("\"id\":1,\"order\":2147483648"),
       "invalid value: integer `2147483648`, expected i32 at line 1 column 36"},
      {node("\"id\":1,\"order\":-2147483649"),
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 37"},
      {node("\"id\":1,\"guesstimate_days\":\"2\""),
       "invalid type: string \"2\", expected f64 at line 1 column 40"},
      {node("\"id\":1,\"roles\":[\"a\",2]"), "invalid type: integer `2`, expected a string at line 1 column 32"},
      {node("\"id\":1,\"order\":0,\"title\":\"t\",\"roles\":[],\"guesstimate_days\":true"),
       "invalid type: boolean `true`, expected f64 at line 1 column 74"},
      {node("\"id\":1,\"order\":0,\"title\":\"t\",\"roles\":[],\"guesstimate_days\":1e400"),
       "number out of range at line 1 column 75"},
      // Array forms.
      {"{\"milestones\":[[1,\"m\"]]}",
       "invalid length 2, expected struct Milestone with 3 elements at line 1 column 22"},
      {"{\"nodes\":[[1,null,0,\"t\",[],null,null]]}",
       "invalid length 7, expected struct Node with 8 elements at line 1 column 37"},
      {"{\"snapshots\":[{\"id\":1,\"taken_at\":0,\"data\":[[],[],[],[]]}]}",
       "invalid length 4, expected struct PlanData with 6 elements at line 1 column 55"},
      {"{\"people\":[{\"id\":1,\"name\":\"p\",\"roles\":[],\"blocks\":[[\"2024-01-01\"]]}]}",
       "invalid length 1, expected struct DateRange with 2 elements at line 1 column 65"},
      {"{\"people\":[[1,\"p\",[],[],5]]}", "trailing characters at line 1 column 25"},
      {"{\"tiers\":[[\"a\",\"b\",\"c\",\"d\"]]}", "trailing characters at line 1 column 24"},
      {"{\"tiers\":[[\"a\",\"b\",\"c\",]]}", "trailing comma at line 1 column 24"},
      {"{\"tiers\":[[\"a\",\"b\",\"c\" \"d\"]]}", "trailing characters at line 1 column 24"},
      {"{\"tiers\":[[\"a\",\"b\",\"c\",", "trailing characters at line 1 column 23"},
      {"{\"tiers\":[[\"a\",\"b\",\"c\"", "EOF while parsing a list at line 1 column 22"},
      {"{\"tiers\":[[\"a\" \"b\"]]}", "expected `,` or `]` at line 1 column 16"},
      {"{\"tiers\":[[\"a\",]]}", "trailing comma at line 1 column 16"},
      {"[0,[],[],[],[],[],false,\"\",true,{},1,2]", "trailing characters at line 1 column 38"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
}

TEST(ReadPlanTest, MissingFieldsTakeDefaultsOrNone) {
  for (std::string_view text : {"{}", " [ ] ", "{\"print\":{}}", "[0,[],[],[],[],[],false,\"\",true,[]]"}) {
    Result<Contents> r = read_plan_bytes(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    EXPECT_EQ(write_contents_pretty(r.value()), write_contents_pretty(Contents{})) << text;
  }

  Result<Contents> r = read_plan_bytes(
      "{\"next_id\":3,\"nodes\":[{\"id\":1,\"order\":0,\"title\":\"A\",\"roles\":[]},"
      "[2,1,0,\"B\",[\"dev\"],3,null,\"2024-01-01\"]],"
      "\"tiers\":[{\"short\":\"E\"},[\"Story\"]],\"print\":{\"rows\":\"leaves\",\"stage\":-4},"
      "\"snapshots\":[{\"id\":3,\"taken_at\":5,\"data\":[[],[],[],[],true,\"n\"]}]}");
  ASSERT_TRUE(r.ok()) << r.error();
  const Contents& c = r.value();
  EXPECT_EQ(c.next_id, 3);
  ASSERT_EQ(c.nodes.size(), 2u);
  EXPECT_EQ(c.nodes[0].parent_id, std::nullopt);
  EXPECT_EQ(c.nodes[0].guesstimate_days, std::nullopt);
  EXPECT_EQ(c.nodes[0].note, std::nullopt);
  EXPECT_EQ(c.nodes[1].parent_id, 1);
  EXPECT_EQ(c.nodes[1].roles, std::vector<std::string>{"dev"});
  EXPECT_EQ(c.nodes[1].guesstimate_days, 3.0);
  EXPECT_EQ(c.nodes[1].placed_at, "2024-01-01");
  ASSERT_EQ(c.tiers.size(), 2u);
  EXPECT_EQ(c.tiers[0].name, "");
  EXPECT_EQ(c.tiers[0].short_, "E");
  EXPECT_EQ(c.tiers[1].name, "Story");
  EXPECT_EQ(c.tiers[1].note, "");
  PrintSettings expected_print;
  expected_print.rows = "leaves";
  expected_print.stage = -4;
  EXPECT_EQ(to_compact_json(c.print), to_compact_json(expected_print));
  ASSERT_EQ(c.snapshots.size(), 1u);
  EXPECT_EQ(c.snapshots[0].label, std::nullopt);
  EXPECT_TRUE(c.snapshots[0].data.respect_weekends);
  EXPECT_EQ(c.snapshots[0].data.note, "n");
  EXPECT_EQ(c.schema_version, 1u);
  EXPECT_TRUE(c.auto_snapshot_on_restore);
}

TEST(ReadPlanTest, KeysAndStrings) {
  Result<Contents> r = read_plan_bytes(
      "{\"Note\":1,\"n\\u006fte\":\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\xc3\xa9\","
      "\"next_id\":-9223372036854775808,\"schema_version\":4294967295}");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().note, "a\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\xc3\xa9");
  EXPECT_EQ(r.value().next_id, INT64_MIN);
  EXPECT_EQ(r.value().schema_version, 4294967295u);
}

TEST(ReadPlanTest, UnknownValuesAreSkippedWhole) {
  const std::string deep = std::string(500, '[') + std::string(500, ']');
  const std::string very_deep = std::string(1000000, '[') + std::string(1000000, ']');
  const std::string objects = [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\"k\":";
    s += "null";
    return s + std::string(100000, '}');
  }();
  for (const std::string& value :
       {deep, very_deep, objects, std::string("\"\xff\\uDC00\\uD800\""), std::string("-1e99999"),
        std::string("{\"a\":[1,{},[],\"\",true,false,null,0.5e-3]}")}) {
    Result<Contents> r = read_plan_bytes("{\"other\":" + value + ",\"next_id\":4}");
    ASSERT_TRUE(r.ok()) << value.substr(0, 40) << ": " << r.error();
    EXPECT_EQ(r.value().next_id, 4);
  }

  const struct {
    std::string text, message;
  } cases[] = {
      {"{\"x\":" + std::string(1000000, '['), "EOF while parsing a list at line 1 column 1000005"},
      {"{\"x\":[1,]}", "trailing comma at line 1 column 9"},
      {"{\"x\":{\"a\":1,}}", "trailing comma at line 1 column 13"},
      {"{\"x\":{\"a\" 1}}", "expected `:` at line 1 column 11"},
      {"{\"x\":{1:1}}", "key must be a string at line 1 column 7"},
      {"{\"x\":[1 2]}", "expected `,` or `]` at line 1 column 9"},
      {"{\"x\":{\"a\":1 2}}", "expected `,` or `}` at line 1 column 13"},
      {"{\"x\":\"\\q\"}", "invalid escape at line 1 column 8"},
      {"{\"x\":\"\x1f\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
      {"{\"x\":\"\\u00g0\"}", "invalid escape at line 1 column 11"},
      {"{\"x\":\"\\uDC00\\uZ\"}", "invalid escape at line 1 column 15"},
      {"{\"x\":01}", "invalid number at line 1 column 7"},
      {"{\"x\":[tru]}", "expected ident at line 1 column 10"},
      {"{\"x\":[}", "expected value at line 1 column 7"},
      {"{\"x\":{", "EOF while parsing an object at line 1 column 6"},
      {"{\"x\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"x\":[1", "EOF while parsing a list at line 1 column 7"},
      {"{\"x\":[1,", "EOF while parsing a value at line 1 column 8"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text.substr(0, 40);
}

TEST(ReadPlanTest, TextReaderMatchesBytesReader) {
  EXPECT_EQ(read_plan_text("{\"note\":\"\xff\"}").error(), "invalid unicode code point at line 1 column 11");
  Result<Contents> r = read_plan_text("{\"note\":\"\xd0\xbf\"}");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().note, "\xd0\xbf");
}

}  // namespace
}  // namespace quorvel
