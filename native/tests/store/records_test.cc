#include "store/records.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

PlanData two_nodes() {
  PlanData d;
  d.nodes.push_back(Node{1, std::nullopt, 0, "A", {"dev", "qa"}, 0.0, std::nullopt, std::nullopt});
  d.nodes.push_back(Node{2, 1, 0, "B", {}, std::nullopt, "", "2024-01-05"});
  return d;
}

TEST(PlanDataEqualityTest, ComparesEveryPartInOrder) {
  const PlanData base = two_nodes();
  EXPECT_TRUE(base == two_nodes());

  struct Case {
    const char* what;
    void (*change)(PlanData&);
    bool equal;
  } cases[] = {
      {"zero equals minus zero", [](PlanData& d) { d.nodes[0].guesstimate_days = -0.0; }, true},
      {"nodes swapped", [](PlanData& d) { std::swap(d.nodes[0], d.nodes[1]); }, false},
      {"roles swapped", [](PlanData& d) { std::swap(d.nodes[0].roles[0], d.nodes[0].roles[1]); }, false},
      {"no estimate versus zero", [](PlanData& d) { d.nodes[0].guesstimate_days.reset(); }, false},
      {"empty note versus none", [](PlanData& d) { d.nodes[1].note.reset(); }, false},
      {"empty date versus none", [](PlanData& d) { d.nodes[1].placed_at = ""; }, false},
      {"weekends", [](PlanData& d) { d.respect_weekends = true; }, false},
      {"plan note", [](PlanData& d) { d.note += "x"; }, false},
      {"tier short", [](PlanData& d) { d.tiers.push_back(Tier{"Phase", "P", ""}); }, false},
      {"nan", [](PlanData& d) { d.nodes[0].guesstimate_days = std::nan(""); }, false},
  };
  for (const Case& c : cases) {
    PlanData changed = two_nodes();
    c.change(changed);
    EXPECT_EQ(changed == base, c.equal) << c.what;
  }
  PlanData nan = two_nodes();
  nan.nodes[0].guesstimate_days = std::nan("");
  EXPECT_FALSE(nan == nan);
}

}  // namespace
}  // namespace quorvel
