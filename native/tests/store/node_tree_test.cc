#include "store/node_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "store_fixture.h"

namespace quorvel {
namespace {

std::vector<std::int64_t> sorted(std::vector<std::int64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(DescendantsOfTest, EndsOnCirclesAndRepeatedIds) {
  const struct {
    const char* what;
    std::vector<Node> nodes;
    std::int64_t id;
    std::vector<std::int64_t> below;
  } cases[] = {
      {"a tree", {node(1, std::nullopt, 0), node(2, 1, 0), node(3, 2, 0), node(4, 1, 1), node(5, std::nullopt, 1)},
       1, {2, 3, 4}},
      {"a leaf", {node(1, std::nullopt, 0), node(2, 1, 0)}, 2, {}},
      {"a circle through the start", {node(1, 3, 0), node(2, 1, 0), node(3, 2, 0)}, 1, {2, 3}},
      {"a node its own parent", {node(1, 1, 0), node(2, 1, 0)}, 1, {2}},
      {"a repeated id", {node(1, std::nullopt, 0), node(2, 1, 0), node(2, 1, 1), node(3, 2, 0)}, 1, {2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(descendants_of(c.nodes, c.id)), c.below) << c.what;
}

TEST(NodeInCycleTest, FindsCirclesOnly) {
  EXPECT_FALSE(node_in_cycle({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 99, 0)}));
  EXPECT_EQ(node_in_cycle({node(1, std::nullopt, 0), node(2, 3, 0), node(3, 2, 0)}), 2);
  EXPECT_EQ(node_in_cycle({node(4, 4, 0)}), 4);
  // Lookups take the first node with an id: the second 1 is never reached.
  EXPECT_FALSE(node_in_cycle({node(1, std::nullopt, 0), node(2, 1, 0), node(1, 2, 0)}));
}

TEST(DepthOfTest, CountsLinksAndEndsOnCircles) {
  const std::vector<Node> nodes = {node(1, std::nullopt, 0), node(2, 1, 0), node(3, 77, 0), node(4, 5, 0),
                                   node(5, 4, 0)};
  EXPECT_EQ(depth_of(nodes, 0), 0u);
  EXPECT_EQ(depth_of(nodes, 1), 1u);
  EXPECT_EQ(depth_of(nodes, 2), 1u);
  EXPECT_EQ(depth_of(nodes, 3), kEndlessDepth);
  // The deepest a walk gets without a circle: every node in one chain, the
  // top one naming a missing parent.
  const std::vector<Node> chain = {node(1, 77, 0), node(2, 1, 0), node(3, 2, 0)};
  EXPECT_EQ(depth_of(chain, 2), 3u);
  // A walk asked only whether a node reaches some depth stops there, also
  // on a circle.
  EXPECT_EQ(depth_of(chain, 2, 2), 2u);
  EXPECT_EQ(depth_of(nodes, 3, 7), kEndlessDepth);
  EXPECT_EQ(depth_of(nodes, 3, 1), 1u);
  // Past the first few links the walk looks parents up by index: the same
  // answers, first node with an id included.
  std::vector<Node> long_chain = {node(1, std::nullopt, 0), node(1, 99, 0)};
  for (std::int64_t id = 2; id <= 20; ++id) long_chain.push_back(node(id, id - 1, 0));
  EXPECT_EQ(depth_of(long_chain, long_chain.size() - 1), 19u);
  EXPECT_EQ(depth_of(long_chain, long_chain.size() - 1, 12), 12u);
  long_chain.push_back(node(30, 31, 0));
  long_chain.push_back(node(31, 30, 0));
  EXPECT_EQ(depth_of(long_chain, long_chain.size() - 1), kEndlessDepth);
}

TEST(ReindexChildrenTest, NumbersInSiblingOrderKeepingTies) {
  std::vector<Node> nodes = {node(1, std::nullopt, 0), node(2, 1, 3), node(3, 1, -5), node(4, 1, 3),
                             node(5, std::nullopt, 9)};
  reindex_children(nodes, 1);
  EXPECT_EQ(nodes[1].order, 1);
  EXPECT_EQ(nodes[2].order, 0);
  EXPECT_EQ(nodes[3].order, 2);
  reindex_children(nodes, std::nullopt);
  EXPECT_EQ(nodes[4].order, 1);
}

}  // namespace
}  // namespace quorvel
