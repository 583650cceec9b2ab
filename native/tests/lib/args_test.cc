#include "lib/args.h"

#include <gtest/gtest.h>

#include "lib_test_support.h"
#include "store/json_value.h"

namespace quorvel {
namespace {

using testing::call;

class ArgsTest : public ::testing::Test {
 protected:
  std::string answer(std::string_view name, std::string_view args) { return call(context_, name, args); }

  testing::TempDir dir_;
  std::unique_ptr<PlanStore> store_ = testing::empty_store(dir_);
  Application app_{"Quorvel", "0.1.0", "com.quorvel.app", [] { return Result<std::string>("/data"); }};
  CommandContext context_{store_.get(), &app_, nullptr};
};

// Each kind's refusals, with the whole answer; nothing is created by any of them.
TEST_F(ArgsTest, RefusesValuesOfTheWrongKind) {
  const struct {
    std::string_view name, args, answer;
  } cases[] = {
      // id and optional id
      {"create_node", R"({"parentId":3.0,"title":"A"})",
       "err invalid args `parentId` for command `create_node`: invalid type: floating point `3.0`, expected i64"},
      {"create_node", R"({"parentId":"3","title":"A"})",
       "err invalid args `parentId` for command `create_node`: invalid type: string \"3\", expected i64"},
      {"delete_node", R"({"id":9223372036854775808})",
       "err invalid args `id` for command `delete_node`: invalid value: integer `9223372036854775808`, expected i64"},
      {"delete_node", R"({"id":1e3})",
       "err invalid args `id` for command `delete_node`: invalid type: floating point `1000.0`, expected i64"},
      {"delete_node", R"({"id":18446744073709551616})",
       "err invalid args `id` for command `delete_node`: invalid type: floating point `1.8446744073709552e+19`, "
       "expected i64"},
      {"delete_node", R"({"id":null})",
       "err invalid args `id` for command `delete_node`: invalid type: null, expected i64"},
      {"delete_node", R"({"id":true})",
       "err invalid args `id` for command `delete_node`: invalid type: boolean `true`, expected i64"},
      // index
      {"move_node", R"({"id":1,"parentId":null,"index":-1})",
       "err invalid args `index` for command `move_node`: invalid value: integer `-1`, expected usize"},
      {"move_node", R"({"id":1,"parentId":null,"index":1.0})",
       "err invalid args `index` for command `move_node`: invalid type: floating point `1.0`, expected usize"},
      {"move_node", R"({"id":1,"parentId":null})",
       "err invalid args `index` for command `move_node`: command move_node missing required key index"},
      // optional number
      {"update_node", R"({"id":1,"title":"A","roles":[],"guesstimateDays":"3"})",
       "err invalid args `guesstimateDays` for command `update_node`: invalid type: string \"3\", expected f64"},
      {"update_node", R"({"id":1,"title":"A","roles":[],"guesstimateDays":[3]})",
       "err invalid args `guesstimateDays` for command `update_node`: invalid type: sequence, expected f64"},
      // text and optional text
      {"read_text_file", R"({"path":null})",
       "err invalid args `path` for command `read_text_file`: invalid type: null, expected a string"},
      {"create_node", R"({"title":{"text":"A"}})",
       "err invalid args `title` for command `create_node`: invalid type: map, expected a string"},
      {"create_node", R"({})",
       "err invalid args `title` for command `create_node`: command create_node missing required key title"},
      {"create_node", R"({"Title":"A"})",
       "err invalid args `title` for command `create_node`: command create_node missing required key title"},
      {"create_snapshot", R"({"label":7})",
       "err invalid args `label` for command `create_snapshot`: invalid type: integer `7`, expected a string"},
      // flag
      {"set_respect_weekends", R"({"value":1})",
       "err invalid args `value` for command `set_respect_weekends`: invalid type: integer `1`, expected a boolean"},
      {"set_respect_weekends", R"({"value":null})",
       "err invalid args `value` for command `set_respect_weekends`: invalid type: null, expected a boolean"},
      // list of text
      {"update_node", R"({"id":1,"title":"A","roles":"dev"})",
       "err invalid args `roles` for command `update_node`: invalid type: string \"dev\", expected a sequence"},
      {"update_node", R"({"id":1,"title":"A","roles":["dev",2]})",
       "err invalid args `roles` for command `update_node`: invalid type: integer `2`, expected a string"},
      // lists of records and print settings, read by the record readers
      {"set_tiers", R"({"tiers":{}})",
       "err invalid args `tiers` for command `set_tiers`: invalid type: map, expected a sequence"},
      {"set_tiers", R"({"tiers":[["a","b","c","d"]]})",
       "err invalid args `tiers` for command `set_tiers`: invalid length 4, expected fewer elements in array"},
      {"set_tiers", R"({"tiers":[5]})",
       "err invalid args `tiers` for command `set_tiers`: invalid type: integer `5`, expected struct Tier"},
      {"update_person", R"({"id":1,"name":"Ann","roles":[],"blocks":[["2026-01-01"]]})",
       "err invalid args `blocks` for command `update_person`: invalid length 1, expected struct DateRange with 2 "
       "elements"},
      {"set_print_settings", R"({"settings":"all"})",
       "err invalid args `settings` for command `set_print_settings`: invalid type: string \"all\", expected struct "
       "PrintSettings"},
      {"set_print_settings", R"({})",
       "err invalid args `settings` for command `set_print_settings`: command set_print_settings missing required "
       "key settings"},
      // arguments that are not an object: every key is missing
      {"delete_node", R"([1])",
       "err invalid args `id` for command `delete_node`: command delete_node missing required key id"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.name, c.args), c.answer) << c.name << " " << c.args;
  EXPECT_EQ(answer("list_nodes", "{}"), "ok []");
  EXPECT_FALSE(testing::file_exists(dir_.file("plan.json")));
}

TEST_F(ArgsTest, DecodesInTableOrderAndStopsAtTheFirstFailure) {
  const struct {
    std::string_view name, args, answer;
  } cases[] = {
      {"update_milestone", R"({"id":"1"})",
       "err invalid args `id` for command `update_milestone`: invalid type: string \"1\", expected i64"},
      {"update_node", R"({"id":1,"roles":7,"guesstimateDays":"x"})",
       "err invalid args `title` for command `update_node`: command update_node missing required key title"},
      {"move_node", R"({"id":1,"parentId":1.5,"index":-1})",
       "err invalid args `parentId` for command `move_node`: invalid type: floating point `1.5`, expected i64"},
      {"write_text_file", R"({"contents":3})",
       "err invalid args `path` for command `write_text_file`: command write_text_file missing required key path"},
      // Every argument decodes, so the body answers.
      {"update_milestone", R"({"id":1,"title":"A","date":"2026-01-01"})", "err no milestone with id 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer(c.name, c.args), c.answer) << c.name << " " << c.args;
}

TEST_F(ArgsTest, AcceptsEachKindsValues) {
  // Optional id: absent, null and a misspelt key all mean none; extra keys are ignored.
  EXPECT_EQ(answer("create_node", R"({"title":"A","state":{"x":1}})"),
            R"(ok {"id":1,"parent_id":null,"order":0,"title":"A","roles":[],"guesstimate_days":null,"note":null,)"
            R"("placed_at":null})");
  EXPECT_EQ(answer("create_node", R"({"parentId":null,"title":"B"})"),
            R"(ok {"id":2,"parent_id":null,"order":1,"title":"B","roles":[],"guesstimate_days":null,"note":null,)"
            R"("placed_at":null})");
  EXPECT_EQ(answer("create_node", R"({"parentid":1,"title":"C"})"),
            R"(ok {"id":3,"parent_id":null,"order":2,"title":"C","roles":[],"guesstimate_days":null,"note":null,)"
            R"("placed_at":null})");
  EXPECT_EQ(answer("create_node", R"({"parentId":1,"title":" \t"})"), "err title must not be empty");

  // Optional number: an integer becomes a float; absent clears it like null.
  EXPECT_EQ(answer("update_node", R"({"id":3,"title":"C","roles":["a","b"],"guesstimateDays":3,"note":"",)"
                                  R"("placedAt":"2026-02-03"})"),
            R"(ok {"id":3,"parent_id":null,"order":2,"title":"C","roles":["a","b"],"guesstimate_days":3.0,)"
            R"("note":"","placed_at":"2026-02-03"})");
  EXPECT_EQ(answer("update_node", R"({"id":3,"title":"C","roles":[],"guesstimateDays":-2.5e-7})"),
            R"(ok {"id":3,"parent_id":null,"order":2,"title":"C","roles":[],"guesstimate_days":-2.5e-7,)"
            R"("note":null,"placed_at":null})");
  EXPECT_EQ(answer("update_node", R"({"id":3,"title":"C","roles":[]})"),
            R"(ok {"id":3,"parent_id":null,"order":2,"title":"C","roles":[],"guesstimate_days":null,)"
            R"("note":null,"placed_at":null})");

  // Index: any unsigned 64-bit integer, clamped by the body.
  EXPECT_EQ(answer("move_node", R"({"id":1,"parentId":null,"index":18446744073709551615})"),
            "ok " + std::string(
                        R"([{"id":1,"parent_id":null,"order":2,"title":"A","roles":[],"guesstimate_days":null,)"
                        R"("note":null,"placed_at":null},)"
                        R"({"id":2,"parent_id":null,"order":0,"title":"B","roles":[],"guesstimate_days":null,)"
                        R"("note":null,"placed_at":null},)"
                        R"({"id":3,"parent_id":null,"order":1,"title":"C","roles":[],"guesstimate_days":null,)"
                        R"("note":null,"placed_at":null}])"));

  // Id: the whole signed range is decoded; the body then looks it up.
  EXPECT_EQ(answer("delete_node", R"({"id":-9223372036854775808})"), "err no node with id -9223372036854775808");

  // Records in arguments: the array forms and partial objects.
  EXPECT_EQ(answer("set_tiers", R"({"tiers":[["Phase"],{"short":"S","name":"Step"}]})"),
            R"(ok [{"name":"Phase","short":"","note":""},{"name":"Step","short":"S","note":""}])");
  EXPECT_EQ(answer("set_print_settings", R"({"settings":{"rows":"leaves","who":null}})"),
            R"(ok {"rows":"leaves","layout":"indent","density":"normal","tier":"code","days":"rollup",)"
            R"("page_per_phase":false,"roles":true,"dates":true,"notes":true,"ticks":false,"milestones":true,)"
            R"("plan_note":true,"part":null,"stage":null,"who":null})");
  EXPECT_EQ(answer("set_print_settings", R"({"settings":["all","flat"]})"),
            R"(ok {"rows":"all","layout":"flat","density":"normal","tier":"code","days":"rollup",)"
            R"("page_per_phase":false,"roles":true,"dates":true,"notes":true,"ticks":false,"milestones":true,)"
            R"("plan_note":true,"part":null,"stage":null,"who":null})");
}

TEST(ArgReaderTest, RefusesEveryKeyOfABytesPayload) {
  const ArgReader args("create_snapshot", Payload::raw_bytes());
  const std::string reason =
      "command create_snapshot expected a value for key label but the IPC call used a bytes payload";
  EXPECT_EQ(args.optional_text("label").error(), "invalid args `label` for command `create_snapshot`: " + reason);
  EXPECT_EQ(args.id("id").error(),
            "invalid args `id` for command `create_snapshot`: command create_snapshot expected a value for key id "
            "but the IPC call used a bytes payload");
}

}  // namespace
}  // namespace quorvel
