#include "store/records.h"

namespace quorvel {
namespace {

bool same(const Node& a, const Node& b) {
  // optional<double>'s == compares the doubles: 0 equals -0, NaN nothing.
  return a.id == b.id && a.parent_id == b.parent_id && a.order == b.order && a.title == b.title &&
         a.roles == b.roles && a.guesstimate_days == b.guesstimate_days && a.note == b.note &&
         a.placed_at == b.placed_at;
}

bool same(const Milestone& a, const Milestone& b) {
  return a.id == b.id && a.title == b.title && a.date == b.date;
}

bool same(const DateRange& a, const DateRange& b) { return a.from == b.from && a.to == b.to; }

bool same(const Person& a, const Person& b) {
  if (a.id != b.id || a.name != b.name || a.roles != b.roles || a.blocks.size() != b.blocks.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.blocks.size(); ++i) {
    if (!same(a.blocks[i], b.blocks[i])) return false;
  }
  return true;
}

bool same(const Tier& a, const Tier& b) {
  return a.name == b.name && a.short_ == b.short_ && a.note == b.note;
}

template <typename T>
bool same_list(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace

bool operator==(const PlanData& a, const PlanData& b) {
  return a.respect_weekends == b.respect_weekends && a.note == b.note && same_list(a.nodes, b.nodes) &&
         same_list(a.milestones, b.milestones) && same_list(a.people, b.people) &&
         same_list(a.tiers, b.tiers);
}

PlanData plan_data_of(const Contents& c) {
  return static_cast<const PlanData&>(c);
}

}  // namespace quorvel
