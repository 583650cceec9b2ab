#include "store/node_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {

std::optional<std::size_t> find_node(const std::vector<Node>& nodes, std::int64_t id) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].id == id) return i;
  }
  return std::nullopt;
}

std::vector<std::size_t> children_of(const std::vector<Node>& nodes, std::optional<std::int64_t> parent) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].parent_id == parent) positions.push_back(i);
  }
  return positions;
}

std::vector<std::int64_t> descendants_of(const std::vector<Node>& nodes, std::int64_t id) {
  // One pass to index children by parent instead of a rescan per step, and a
  // set of ids met so that a circle of links or a repeated id ends the walk.
  std::unordered_multimap<std::int64_t, std::int64_t> children;
  children.reserve(nodes.size());
  for (const Node& node : nodes) {
    if (node.parent_id) children.emplace(*node.parent_id, node.id);
  }
  std::vector<std::int64_t> result;
  std::unordered_set<std::int64_t> seen{id};
  std::vector<std::int64_t> pending{id};
  while (!pending.empty()) {
    const std::int64_t parent = pending.back();
    pending.pop_back();
    auto [begin, end] = children.equal_range(parent);
    for (auto it = begin; it != end; ++it) {
      if (!seen.insert(it->second).second) continue;
      result.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return result;
}

void reindex_children(std::vector<Node>& nodes, std::optional<std::int64_t> parent) {
  std::vector<std::size_t> positions = children_of(nodes, parent);
  std::stable_sort(positions.begin(), positions.end(),
                   [&](std::size_t a, std::size_t b) { return nodes[a].order < nodes[b].order; });
  for (std::size_t k = 0; k < positions.size(); ++k) nodes[positions[k]].order = static_cast<std::int32_t>(k);
}

namespace {

// The position of the first node with each id: lookups along a chain of
// parent links in constant time instead of a scan per link.
std::unordered_map<std::int64_t, std::size_t> first_positions(const std::vector<Node>& nodes) {
  std::unordered_map<std::int64_t, std::size_t> first;
  first.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) first.emplace(nodes[i].id, i);
  return first;
}

}  // namespace

std::size_t depth_of(const std::vector<Node>& nodes, std::size_t position, std::size_t limit) {
  // A few links are looked up by scanning; a long walk indexes the nodes once
  // instead of scanning per link.
  constexpr std::size_t kScannedLinks = 8;
  std::unordered_map<std::int64_t, std::size_t> first;
  std::size_t depth = 0;
  const Node* current = &nodes[position];
  while (current->parent_id) {
    if (depth == limit) return limit;
    // Past as many found parents as there are nodes, the walk has met some
    // node twice. A chain ending in a missing parent reaches nodes.size().
    if (depth == nodes.size()) return kEndlessDepth;
    ++depth;
    std::optional<std::size_t> parent;
    if (depth <= kScannedLinks) {
      parent = find_node(nodes, *current->parent_id);
    } else {
      if (first.empty()) first = first_positions(nodes);
      auto found = first.find(*current->parent_id);
      if (found != first.end()) parent = found->second;
    }
    if (!parent) break;
    current = &nodes[*parent];
  }
  return depth;
}

std::optional<std::int64_t> node_in_cycle(const std::vector<Node>& nodes) {
  // Lookups take the first node with an id, as everywhere else.
  const std::unordered_map<std::int64_t, std::size_t> first = first_positions(nodes);
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> state(nodes.size(), kUnseen);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    std::size_t at = start;
    path.clear();
    for (;;) {
      if (state[at] == kOnPath) return nodes[at].id;
      if (state[at] == kDone) break;
      state[at] = kOnPath;
      path.push_back(at);
      if (!nodes[at].parent_id) break;
      auto parent = first.find(*nodes[at].parent_id);
      if (parent == first.end()) break;
      at = parent->second;
    }
    for (std::size_t p : path) state[p] = kDone;
  }
  return std::nullopt;
}

}  // namespace quorvel
