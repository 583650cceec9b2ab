#include "store/plan_text.h"

#include <gtest/gtest.h>

#include "store/plan_json.h"
#include "store_fixture.h"

namespace quorvel {
namespace {

// Texts that look like the layout the splice looks for.
const std::string kTricky = "\n  \"snapshots\": []\n  ]\n  \"snapshots\": [\n\"";

PlanData data_with(std::string title) {
  PlanData d;
  d.nodes = {node(1, std::nullopt, 0, std::move(title))};
  d.nodes[0].note = kTricky;
  d.tiers = tiers_named({"Phase"});
  d.note = kTricky;
  return d;
}

Contents plan() {
  Contents c;
  c.next_id = 20;
  c.nodes = {node(1, std::nullopt, 0, kTricky), node(2, 1, 0)};
  c.note = kTricky;
  c.print.who = kTricky;
  c.snapshots = {Snapshot{10, 1, std::nullopt, data_with("a")}, Snapshot{11, 2, "", data_with("b")},
                 Snapshot{12, -3, kTricky, PlanData{}}};
  return c;
}

TEST(PlanTextTest, IsThePrettyTextAsSnapshotsComeAndGo) {
  Contents c = plan();
  PlanText text;
  const struct {
    const char* what;
    void (*change)(Contents&);
  } steps[] = {
      {"first", [](Contents&) {}},
      {"again, from kept texts", [](Contents&) {}},
      {"live plan changed", [](Contents& c) { c.nodes[1].title = "changed"; }},
      {"renamed", [](Contents& c) { c.snapshots[1].label = "renamed"; }},
      {"label removed", [](Contents& c) { c.snapshots[1].label.reset(); }},
      {"deleted", [](Contents& c) { c.snapshots.erase(c.snapshots.begin()); }},
      {"appended", [](Contents& c) { c.snapshots.push_back(Snapshot{21, 5, "new", data_with("c")}); }},
      {"one left", [](Contents& c) { c.snapshots.resize(1); }},
      {"none left", [](Contents& c) { c.snapshots.clear(); }},
      {"back again", [](Contents& c) { c.snapshots = plan().snapshots; }},
      {"ids repeat", [](Contents& c) { c.snapshots.push_back(Snapshot{10, 9, "twin", data_with("d")}); }},
  };
  for (const auto& step : steps) {
    step.change(c);
    const std::string expected = write_contents_pretty(c);
    const std::size_t snapshots = c.snapshots.size();
    EXPECT_EQ(text.of(c), expected) << step.what;
    EXPECT_EQ(c.snapshots.size(), snapshots) << step.what;
  }
}

TEST(PlanTextTest, ForgetsSnapshotsReplacedUnderTheirIds) {
  Contents c = plan();
  PlanText text;
  text.of(c);
  c.snapshots[0].data = data_with("replaced");  // same id, time and label: only an import does this
  text.forget();
  EXPECT_EQ(text.of(c), write_contents_pretty(c));
}

TEST_F(StoreTest, ImportReplacesSnapshotsThatShareIdTimeAndLabel) {
  Contents live = plan();
  PlanStore& store = open(live);
  ASSERT_TRUE(store.set_respect_weekends(true).ok());
  Contents incoming = plan();
  incoming.snapshots[0].data = data_with("imported");
  const std::string json = write_contents_pretty(incoming);
  ASSERT_TRUE(store.import_plan(json).ok());
  EXPECT_EQ(store.export_plan().value(), json);
  EXPECT_EQ(saved(), json);
}

}  // namespace
}  // namespace quorvel
