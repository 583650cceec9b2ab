#include <gtest/gtest.h>

#include "store/plan_json.h"

namespace quorvel {
namespace {

JsonValue parsed(std::string_view text) {
  Result<JsonValue> r = parse_json_value(text);
  EXPECT_TRUE(r.ok()) << text << ": " << r.error();
  return r.ok() ? r.value() : JsonValue();
}

template <typename T>
std::string outcome(const Result<T>& r) {
  return r.ok() ? to_compact_json(r.value()) : "error: " + r.error();
}

TEST(ArgumentReadersTest, Tiers) {
  const struct {
    const char* text;
    std::string outcome;
  } cases[] = {
      {R"([{"name":"Epic","short":"E","note":"n"},["Story"],{}])",
       R"([{"name":"Epic","short":"E","note":"n"},{"name":"Story","short":"","note":""},)"
       R"({"name":"","short":"","note":""}])"},
      {R"([{"Name":"x","extra":[1]}])", R"([{"name":"","short":"","note":""}])"},
      {R"({"name":"x"})", "error: invalid type: map, expected a sequence"},
      {R"(null)", "error: invalid type: null, expected a sequence"},
      {R"([5])", "error: invalid type: integer `5`, expected struct Tier"},
      {R"(["Epic"])", "error: invalid type: string \"Epic\", expected struct Tier"},
      {R"([["a","b","c","d"]])", "error: invalid length 4, expected fewer elements in array"},
      {R"([["a","b",3,"d"]])", "error: invalid type: integer `3`, expected a string"},
      // Keys are visited in ascending order: "note" before "short".
      {R"([{"short":1,"note":2}])", "error: invalid type: integer `2`, expected a string"},
      {R"([{"name":"ok"},{"name":1.5}])", "error: invalid type: floating point `1.5`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(read_tier_list(parsed(c.text))), c.outcome) << c.text;
}

TEST(ArgumentReadersTest, DateRanges) {
  const struct {
    const char* text;
    std::string outcome;
  } cases[] = {
      {R"([{"from":"2024-01-01","to":"2024-01-03"},["a","b"]])",
       R"([{"from":"2024-01-01","to":"2024-01-03"},{"from":"a","to":"b"}])"},
      {R"([])", "[]"},
      {R"([["2024-01-01"]])", "error: invalid length 1, expected struct DateRange with 2 elements"},
      {R"([[]])", "error: invalid length 0, expected struct DateRange with 2 elements"},
      {R"([["a","b","c"]])", "error: invalid length 3, expected fewer elements in array"},
      {R"([{"from":"a"}])", "error: missing field `to`"},
      {R"([{}])", "error: missing field `from`"},
      {R"([{"to":5}])", "error: invalid type: integer `5`, expected a string"},
      {R"([true])", "error: invalid type: boolean `true`, expected struct DateRange"},
      {R"("x")", "error: invalid type: string \"x\", expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(read_date_range_list(parsed(c.text))), c.outcome) << c.text;
}

TEST(ArgumentReadersTest, PrintSettings) {
  PrintSettings leaves;
  leaves.rows = "leaves";
  PrintSettings odd;
  odd.rows = "sideways";
  odd.layout = "flat";
  PrintSettings full;
  full.page_per_phase = true;
  full.part = 3;
  full.stage = -2;
  full.who = "p:Ann";
  const std::string all_fields =
      R"(["all","indent","normal","code","rollup",true,true,true,true,false,true,true,3,-2,"p:Ann"])";

  const struct {
    const char* what;
    Result<PrintSettings> result;
    std::string outcome;
  } cases[] = {
      {"one key", read_print_settings_object(parsed(R"({"rows":"leaves"})")), to_compact_json(leaves)},
      {"unoffered text kept", read_print_settings_object(parsed(R"({"layout":"flat","rows":"sideways"})")),
       to_compact_json(odd)},
      {"short array", read_print_settings_array(parsed(R"(["sideways","flat"])")), to_compact_json(odd)},
      {"full array", read_print_settings_array(parsed(all_fields)), to_compact_json(full)},
      {"nulls", read_print_settings_object(parsed(R"({"part":null,"stage":null,"who":null})")),
       to_compact_json(PrintSettings{})},
      {"long array",
       read_print_settings_array(parsed(
           R"(["all","indent","normal","code","rollup",true,true,true,true,false,true,true,3,-2,"p:Ann",0])")),
       "error: invalid length 16, expected fewer elements in array"},
      {"first key in order", read_print_settings_object(parsed(R"({"rows":1,"density":2})")),
       "error: invalid type: integer `2`, expected a string"},
      {"part too large", read_print_settings_object(parsed(R"({"part":9223372036854775808})")),
       "error: invalid value: integer `9223372036854775808`, expected i64"},
      {"stage a float", read_print_settings_object(parsed(R"({"stage":1.0})")),
       "error: invalid type: floating point `1.0`, expected i64"},
      {"ticks a string", read_print_settings_object(parsed(R"({"ticks":"yes"})")),
       "error: invalid type: string \"yes\", expected a boolean"},
      {"who a number", read_print_settings_array(parsed(R"(["all","indent","normal","code","rollup",true,)"
                                                        R"(true,true,true,false,true,true,null,null,7])")),
       "error: invalid type: integer `7`, expected a string"},
      {"a number", read_print_settings_object(parsed("5")),
       "error: invalid type: integer `5`, expected struct PrintSettings"},
      {"a string", read_print_settings_array(parsed("\"all\"")),
       "error: invalid type: string \"all\", expected struct PrintSettings"},
      {"an object to the array reader", read_print_settings_array(parsed(R"({"rows":"leaves"})")),
       "error: invalid type: map, expected struct PrintSettings"},
      {"an array to the object reader", read_print_settings_object(parsed(R"(["leaves"])")),
       "error: invalid type: sequence, expected struct PrintSettings"},
      {"either form", read_print_settings_any(parsed(R"(["leaves"])")), to_compact_json(leaves)},
      {"neither form", read_print_settings_any(parsed("null")),
       "error: invalid type: null, expected struct PrintSettings"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.result), c.outcome) << c.what;
}

}  // namespace
}  // namespace quorvel
