#include "store/plan_rules.h"

#include <unordered_set>
#include <vector>

#include "store/node_tree.h"

namespace quorvel {
namespace {

// The snapshots' own ids count with the plan's and with each snapshot's data,
// since they share one counter with the rest.
template <typename Plan>
std::optional<std::string> broken_plan(const Plan& plan, const std::vector<Snapshot>& snapshots) {
  std::unordered_set<std::int64_t> ids;
  std::optional<std::string> broken;
  auto visit = [&](std::int64_t id) {
    if (broken) return;
    if (id < 1 || id > kLargestId) {
      broken = "the id " + std::to_string(id) + " is outside 1 to " + std::to_string(kLargestId);
    } else if (!ids.insert(id).second) {
      broken = "the id " + std::to_string(id) + " is used more than once";
    }
  };
  for_each_id(plan, visit);
  for (const Snapshot& s : snapshots) visit(s.id);
  if (broken) return broken;
  if (std::optional<std::int64_t> id = node_in_cycle(plan.nodes)) {
    return "the parent links of node " + std::to_string(*id) + " form a cycle";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> broken_plan_rule(const Contents& c) {
  if (std::optional<std::string> reason = broken_plan(c, c.snapshots)) return reason;
  for (const Snapshot& s : c.snapshots) {
    if (std::optional<std::string> reason = broken_plan(s.data, c.snapshots)) {
      return "snapshot " + std::to_string(s.id) + ": " + *reason;
    }
  }
  if (c.next_id > kLargestId) {
    return "next_id " + std::to_string(c.next_id) + " is past the last id " + std::to_string(kLargestId);
  }
  return std::nullopt;
}

}  // namespace quorvel
