#ifndef QUORVEL_STORE_PLAN_RULES_H_
#define QUORVEL_STORE_PLAN_RULES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "store/records.h"

// The rules every plan keeps, however it arrived (the plan file at start-up,
// an imported text): ids that the page's numbers hold exactly, each used once
// across the records and the snapshots, and parent links that end. A plan that
// broke them would hide nodes from every view and total, or hand out an id
// twice; the store never makes one.
namespace quorvel {

// Ids stay where the page's numbers hold them exactly.
inline constexpr std::int64_t kLargestId = (std::int64_t{1} << 53) - 1;

// The ids of the nodes, milestones and people of a Contents or a PlanData.
template <typename Plan, typename Visit>
void for_each_id(const Plan& plan, Visit&& visit) {
  for (const Node& n : plan.nodes) visit(n.id);
  for (const Milestone& m : plan.milestones) visit(m.id);
  for (const Person& p : plan.people) visit(p.id);
}

// Why `contents`, or the data of one of its snapshots (which a restore would
// make the plan), breaks the rules: the first fault found, in words for the
// user; none when it keeps them.
std::optional<std::string> broken_plan_rule(const Contents& contents);

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_RULES_H_
