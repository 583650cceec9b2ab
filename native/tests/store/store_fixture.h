#ifndef QUORVEL_TESTS_STORE_STORE_FIXTURE_H_
#define QUORVEL_TESTS_STORE_STORE_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_disk.h"
#include "store/plan_store.h"

namespace quorvel {

inline Node node(std::int64_t id, std::optional<std::int64_t> parent, std::int32_t order, std::string title = "") {
  Node n;
  n.id = id;
  n.parent_id = parent;
  n.order = order;
  // Appended rather than "n" + ...: GCC 12 warns falsely (-Wrestrict) on that at -O2.
  n.title = title.empty() ? std::string("n").append(std::to_string(id)) : std::move(title);
  return n;
}

inline std::vector<Tier> tiers_named(std::vector<std::string> names) {
  std::vector<Tier> tiers;
  for (std::string& name : names) tiers.push_back(Tier{std::move(name), "", ""});
  return tiers;
}

// A store over an in-memory disk; each save is one write of the temporary file.
class StoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "/data/plan.json";
  static constexpr std::int64_t kNow = 1700000000123;

  FakeDisk disk_;
  std::unique_ptr<PlanStore> store_;

  PlanStore& open(Contents contents) {
    store_ = std::make_unique<PlanStore>(PlanFile(kPath, disk_), std::move(contents), [] { return kNow; });
    return *store_;
  }
  PlanStore& open_nodes(std::vector<Node> nodes, std::int64_t next_id = 100) {
    Contents c;
    c.nodes = std::move(nodes);
    c.next_id = next_id;
    return open(std::move(c));
  }
  int saves() const { return disk_.writes; }
  std::string saved() const {
    auto it = disk_.files.find(kPath);
    return it == disk_.files.end() ? "" : it->second;
  }

  // (id, parent, order) of every node, in list order.
  std::vector<std::string> shape() {
    std::vector<std::string> out;
    const std::vector<Node> nodes = store_->list_nodes().value();
    for (const Node& n : nodes) {
      out.push_back(std::to_string(n.id) + ":" + (n.parent_id ? std::to_string(*n.parent_id) : "-") + ":" +
                    std::to_string(n.order));
    }
    return out;
  }
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_STORE_STORE_FIXTURE_H_
