#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "store/plan_json.h"

namespace quorvel {
namespace {

constexpr char kDefaultPretty[] = R"({
  "next_id": 0,
  "nodes": [],
  "milestones": [],
  "people": [],
  "snapshots": [],
  "tiers": [],
  "respect_weekends": false,
  "note": "",
  "auto_snapshot_on_restore": true,
  "print": {
    "rows": "all",
    "layout": "indent",
    "density": "normal",
    "tier": "code",
    "days": "rollup",
    "page_per_phase": false,
    "roles": true,
    "dates": true,
    "notes": true,
    "ticks": false,
    "milestones": true,
    "plan_note": true,
    "part": null,
    "stage": null,
    "who": null
  },
  "schema_version": 1
})";

// One of every record, with optional values both present and absent.
Contents sample() {
  Contents c;
  c.next_id = 9;
  c.nodes = {Node{1, std::nullopt, 0, "Epic\t\"one\" é/", {"dev", "qa"}, 2.0, "# note", std::nullopt},
             Node{2, 1, 0, "Story", {}, 0.5, std::nullopt, "2024-02-29"},
             Node{3, 1, 1, "Task", {"dev"}, 1e-7, std::nullopt, std::nullopt}};
  c.milestones = {Milestone{4, "Beta", "2024-03-01"}};
  c.people = {Person{5, "Ann", {"dev"}, {DateRange{"2024-01-01", "2024-01-02"}}},
              Person{6, "Bob", {}, {}}};
  c.tiers = {Tier{"Epic", "E", "big"}, Tier{"Story", "", ""}};
  c.respect_weekends = true;
  c.note = "Plan\nnote";
  c.snapshots = {Snapshot{7, 1700000000000, "v1", plan_data_of(c)}, Snapshot{8, 0, std::nullopt, PlanData{}}};
  c.auto_snapshot_on_restore = false;
  c.print.who = "r:dev";
  c.print.part = 1;
  c.print.stage = -4;
  c.schema_version = 0;
  return c;
}

TEST(PlanWriterTest, DefaultContentsPretty) {
  const std::string text = write_contents_pretty(Contents{});
  EXPECT_EQ(text, kDefaultPretty);
  EXPECT_EQ(text.size(), 539u);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
}

TEST(PlanWriterTest, PrettyNestsEveryLevelByTwoSpaces) {
  Contents c;
  c.people = {Person{5, "Ann", {"dev"}, {DateRange{"a", "b"}}}};
  const std::string text = write_contents_pretty(c);
  EXPECT_NE(text.find(R"(  "people": [
    {
      "id": 5,
      "name": "Ann",
      "roles": [
        "dev"
      ],
      "blocks": [
        {
          "from": "a",
          "to": "b"
        }
      ]
    }
  ],
)"),
            std::string::npos)
      << text;
}

TEST(PlanWriterTest, CompactForms) {
  const Contents c = sample();
  const struct {
    std::string actual, expected;
  } cases[] = {
      {to_compact_json(c.nodes[0]),
       R"({"id":1,"parent_id":null,"order":0,"title":"Epic\t\"one\" é/","roles":["dev","qa"],)"
       R"("guesstimate_days":2.0,"note":"# note","placed_at":null})"},
      {to_compact_json(c.nodes[1]),
       R"({"id":2,"parent_id":1,"order":0,"title":"Story","roles":[],"guesstimate_days":0.5,)"
       R"("note":null,"placed_at":"2024-02-29"})"},
      {to_compact_json(std::vector<Node>{c.nodes[2]}),
       R"([{"id":3,"parent_id":1,"order":1,"title":"Task","roles":["dev"],"guesstimate_days":1e-7,)"
       R"("note":null,"placed_at":null}])"},
      {to_compact_json(Node{}),
       R"({"id":0,"parent_id":null,"order":0,"title":"","roles":[],"guesstimate_days":null,)"
       R"("note":null,"placed_at":null})"},
      {to_compact_json(c.milestones), R"([{"id":4,"title":"Beta","date":"2024-03-01"}])"},
      {to_compact_json(c.people[0]),
       R"({"id":5,"name":"Ann","roles":["dev"],"blocks":[{"from":"2024-01-01","to":"2024-01-02"}]})"},
      {to_compact_json(c.tiers), R"([{"name":"Epic","short":"E","note":"big"},{"name":"Story","short":"","note":""}])"},
      {to_compact_json(c.snapshots[1]),
       R"({"id":8,"taken_at":0,"label":null,"data":{"nodes":[],"milestones":[],"people":[],"tiers":[],)"
       R"("respect_weekends":false,"note":""}})"},
      {to_compact_json(c.print),
       R"({"rows":"all","layout":"indent","density":"normal","tier":"code","days":"rollup",)"
       R"("page_per_phase":false,"roles":true,"dates":true,"notes":true,"ticks":false,"milestones":true,)"
       R"("plan_note":true,"part":1,"stage":-4,"who":"r:dev"})"},
      {to_compact_json(std::vector<Tier>{}), "[]"},
      {to_compact_json(std::vector<std::string>{"a", "b\n"}), R"(["a","b\n"])"},
      {to_compact_json(std::string("x\"y")), R"("x\"y")"},
      {to_compact_json("lit"), R"("lit")"},
      {to_compact_json(true), "true"},
      {to_compact_json(false), "false"},
      {compact_null(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);

  Node infinite;
  infinite.guesstimate_days = 1e308 * 10;
  EXPECT_NE(to_compact_json(infinite).find(R"("guesstimate_days":null)"), std::string::npos);
}

TEST(PlanWriterTest, BothFormsReadBackToTheSamePlan) {
  const Contents c = sample();
  const std::string pretty = write_contents_pretty(c);
  for (const std::string& text : {pretty, to_compact_json(c)}) {
    Result<Contents> back = read_plan_bytes(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(write_contents_pretty(back.value()), pretty);
    EXPECT_TRUE(plan_data_of(back.value()) == plan_data_of(c));
    EXPECT_TRUE(back.value().snapshots[0].data == c.snapshots[0].data);
    EXPECT_EQ(back.value().snapshots[0].label, "v1");
  }
  EXPECT_EQ(pretty.find('\r'), std::string::npos);
  EXPECT_EQ(pretty.back(), '}');
}

TEST(PlanWriterTest, DoublesRoundTrip) {
  for (double d : {0.1, 1.0 / 3, 2.5e16, 5e-324, 1.7976931348623157e308, 123456789.125, -0.0, 1e-7}) {
    Contents c;
    c.nodes.push_back(Node{1, std::nullopt, 0, "t", {}, d, std::nullopt, std::nullopt});
    Result<Contents> back = read_plan_bytes(to_compact_json(c));
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_TRUE(back.value().nodes[0].guesstimate_days.has_value());
    double r = *back.value().nodes[0].guesstimate_days;
    EXPECT_EQ(r, d);
    EXPECT_EQ(std::signbit(r), std::signbit(d));
  }
}

}  // namespace
}  // namespace quorvel
