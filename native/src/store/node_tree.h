#ifndef QUORVEL_STORE_NODE_TREE_H_
#define QUORVEL_STORE_NODE_TREE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "store/records.h"

// The tree that the nodes' parent links and orders describe, read from the
// flat node list. A loaded or imported plan may link in a circle; every walk
// here still ends.
namespace quorvel {

// The position of the first node with `id`, or none.
std::optional<std::size_t> find_node(const std::vector<Node>& nodes, std::int64_t id);

// The positions of the nodes whose parent is `parent`, in list order.
std::vector<std::size_t> children_of(const std::vector<Node>& nodes, std::optional<std::int64_t> parent);

// The ids below the node `id`, `id` itself excluded; each id once.
std::vector<std::int64_t> descendants_of(const std::vector<Node>& nodes, std::int64_t id);

// Numbers the children of `parent` 0 to n - 1 in sibling order (by order,
// ties in list order).
void reindex_children(std::vector<Node>& nodes, std::optional<std::int64_t> parent);

// The depth of a node whose parent links run in a circle: deeper than any tier.
constexpr std::size_t kEndlessDepth = static_cast<std::size_t>(-1);

// The number of parent links followed from the node at `position` to a node
// without a parent or a link naming no node; kEndlessDepth on a circle. The
// walk stops at `limit` links and answers `limit`, so asking whether a node
// lies below the last tier costs a step per tier, however deep the node.
std::size_t depth_of(const std::vector<Node>& nodes, std::size_t position, std::size_t limit = kEndlessDepth);

// The id of one node whose parent links run in a circle, or none.
std::optional<std::int64_t> node_in_cycle(const std::vector<Node>& nodes);

}  // namespace quorvel

#endif  // QUORVEL_STORE_NODE_TREE_H_
