#include <gtest/gtest.h>

#include <limits>

#include "store_fixture.h"

namespace quorvel {
namespace {

using Shape = std::vector<std::string>;
constexpr const char* kSubtree = "cannot move a node into its own subtree";

TEST_F(StoreTest, CreateNodeTrimsTheTitleOrRefusesIt) {
  const struct {
    std::string title;
    std::optional<std::string> stored;  // none: refused as empty
  } cases[] = {
      {"  Design\t", "Design"},
      {"\xE3\x80\x80" "Build it\xE2\x80\xAF", "Build it"},
      {"   ", std::nullopt},
      {"\t\t", std::nullopt},
      {"\xE3\x80\x80", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    PlanStore& store = open_nodes({}, 4);
    Result<Node> made = store.create_node(std::nullopt, c.title);
    if (c.stored) {
      ASSERT_TRUE(made.ok()) << c.title;
      EXPECT_EQ(made.value().title, *c.stored);
      EXPECT_EQ(made.value().id, 5);
      EXPECT_EQ(store.list_nodes().value().at(0).title, *c.stored);
    } else {
      EXPECT_EQ(made.error(), "title must not be empty") << c.title;
      EXPECT_EQ(store.create_milestone("M", "").value().id, 5) << "the id was not consumed";
    }
  }
}

TEST_F(StoreTest, CreateNodeChecksTitleThenParentThenDepth) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0)});
  EXPECT_EQ(store.create_node(99, " ").error(), "title must not be empty");
  EXPECT_EQ(store.create_node(99, "x").error(), "no node with id 99");
  EXPECT_EQ(store.create_node(-3, "x").error(), "no node with id -3");
  EXPECT_EQ(saves(), 0);
}

TEST_F(StoreTest, CreateNodeKeepsToTheTiers) {
  // 1 at depth 0, 2 at 1, 3 at 2, 4 at 3; 10 names a missing parent (depth 1).
  const std::vector<Node> chain = {node(1, std::nullopt, 0), node(2, 1, 0), node(3, 2, 0), node(4, 3, 0),
                                   node(10, 77, 0)};
  const struct {
    std::vector<std::string> tiers;
    std::optional<std::int64_t> parent;
    std::string error;  // empty: allowed
  } cases[] = {
      {{}, 4, ""},
      {{"Phase", "Task"}, std::nullopt, ""},
      {{"Phase", "Task"}, 1, ""},
      {{"Phase", "Task"}, 2, "cannot create a node deeper than the last configured tier (Task)"},
      {{"Phase", "Task"}, 10, "cannot create a node deeper than the last configured tier (Task)"},
      {{"Phase", "Task", "Step"}, 2, ""},
      {{"Phase", "Task", "Step"}, 10, ""},
      {{"Phase", "Task", "Step"}, 3, "cannot create a node deeper than the last configured tier (Step)"},
      {{"Only"}, 1, "cannot create a node deeper than the last configured tier (Only)"},
  };
  for (const auto& c : cases) {
    Contents contents;
    contents.nodes = chain;
    contents.tiers = tiers_named(c.tiers);
    PlanStore& store = open(contents);
    Result<Node> made = store.create_node(c.parent, "x");
    const std::string where = std::to_string(c.tiers.size()) + " tiers, parent " +
                              (c.parent ? std::to_string(*c.parent) : "none");
    if (c.error.empty()) {
      EXPECT_TRUE(made.ok()) << where << ": " << made.error();
    } else {
      ASSERT_FALSE(made.ok()) << where;
      EXPECT_EQ(made.error(), c.error) << where;
    }
  }
}

TEST_F(StoreTest, CreateNodeCountsSiblingsForItsOrder) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 1, 1), node(4, 1, 2),
                                 node(5, std::nullopt, 1), node(6, 5, 0), node(7, 5, 7)});
  EXPECT_EQ(store.create_node(1, "x").value().order, 3);
  EXPECT_EQ(store.create_node(5, "x").value().order, 2);
  EXPECT_EQ(store.create_node(std::nullopt, "x").value().order, 2);
  EXPECT_EQ(shape(), (Shape{"1:-:0", "2:1:0", "3:1:1", "4:1:2", "5:-:1", "6:5:0", "7:5:7", "101:1:3", "102:5:2",
                            "103:-:2"}));
  EXPECT_EQ(saves(), 3);
}

TEST_F(StoreTest, UpdateNodeLooksUpBeforeItChecksTheTitle) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0)});
  EXPECT_EQ(store.update_node(9, " ", {}, std::nullopt, std::nullopt, std::nullopt).error(), "no node with id 9");
  EXPECT_EQ(store.update_node(2, " \t", {}, std::nullopt, std::nullopt, std::nullopt).error(),
            "title must not be empty");
  EXPECT_EQ(saves(), 0);

  Result<Node> updated = store.update_node(2, " Build ", {"dev", "", "dev"}, -1.5, " note ", "not a date");
  ASSERT_TRUE(updated.ok());
  PlanData got, expected;
  got.nodes = {updated.value()};
  expected.nodes = {Node{2, 1, 0, "Build", {"dev", "", "dev"}, -1.5, " note ", "not a date"}};
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(store.list_nodes().value().at(1).title, "Build");

  updated = store.update_node(2, "Build", {}, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(updated.value().guesstimate_days || updated.value().note || updated.value().placed_at);
  EXPECT_EQ(saves(), 2);
}

TEST_F(StoreTest, MoveNodeWithinItsParent) {
  // Children A=2, B=3, C=4 of node 1.
  const struct {
    std::uint64_t index;
    Shape shape;
  } cases[] = {
      {0, {"1:-:0", "2:1:0", "3:1:1", "4:1:2"}},
      {1, {"1:-:0", "2:1:1", "3:1:0", "4:1:2"}},
      {2, {"1:-:0", "2:1:2", "3:1:0", "4:1:1"}},
      {99, {"1:-:0", "2:1:2", "3:1:0", "4:1:1"}},
  };
  for (const auto& c : cases) {
    PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 1, 1), node(4, 1, 2)});
    Result<std::vector<Node>> moved = store.move_node(2, 1, c.index);
    ASSERT_TRUE(moved.ok()) << c.index;
    EXPECT_EQ(shape(), c.shape) << c.index;
    EXPECT_EQ(moved.value().size(), 4u);
  }
}

TEST_F(StoreTest, MoveNodeToAnotherParentRenumbersBoth) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 1, 4), node(4, 1, 9),
                                 node(5, std::nullopt, 1), node(6, 5, 3), node(7, std::nullopt, 6)});
  ASSERT_TRUE(store.move_node(3, 5, 0).ok());  // the top level is neither parent: its gap stays
  EXPECT_EQ(shape(), (Shape{"1:-:0", "2:1:0", "3:5:0", "4:1:1", "5:-:1", "6:5:1", "7:-:6"}));
  ASSERT_TRUE(store.move_node(7, 2, 99).ok());  // no other children
  EXPECT_EQ(shape(), (Shape{"1:-:0", "2:1:0", "3:5:0", "4:1:1", "5:-:1", "6:5:1", "7:2:0"}));
  ASSERT_TRUE(store.move_node(4, std::nullopt, 1).ok());  // to the top level, between 1 and 5
  EXPECT_EQ(shape(), (Shape{"1:-:0", "2:1:0", "3:5:0", "4:-:1", "5:-:2", "6:5:1", "7:2:0"}));
  EXPECT_EQ(saves(), 3);
}

TEST_F(StoreTest, MoveNodeRefusesItsOwnSubtreeAndMissingNodes) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 2, 0), node(4, std::nullopt, 1)});
  const struct {
    std::int64_t id;
    std::optional<std::int64_t> parent;
    std::string error;
  } cases[] = {
      {9, 4, "no node with id 9"},
      {9, 9, "no node with id 9"},
      {1, 42, "no node with id 42"},
      {1, 1, kSubtree},
      {1, 2, kSubtree},
      {1, 3, kSubtree},
      {2, 3, kSubtree},
  };
  for (const auto& c : cases) EXPECT_EQ(store.move_node(c.id, c.parent, 0).error(), c.error) << c.id;
  EXPECT_EQ(saves(), 0);
  EXPECT_TRUE(store.move_node(3, 1, 0).ok()) << "a move up is allowed";
}

TEST_F(StoreTest, MoveIgnoresTheTiersButALaterCreateDoesNot) {
  Contents contents;
  contents.nodes = {node(1, std::nullopt, 0), node(2, 1, 0), node(3, std::nullopt, 1), node(4, 3, 0)};
  contents.tiers = tiers_named({"Phase", "Task"});
  PlanStore& store = open(contents);
  ASSERT_TRUE(store.move_node(3, 2, 0).ok());  // 3 at depth 2, 4 at depth 3
  EXPECT_EQ(store.create_node(4, "x").error(), "cannot create a node deeper than the last configured tier (Task)");
}

TEST_F(StoreTest, DeleteNodeRemovesTheSubtreeAndRenumbers) {
  // 7's order leaves a gap: only the deleted node's siblings are renumbered.
  PlanStore& store = open_nodes({node(1, std::nullopt, 0), node(2, 1, 0), node(3, 2, 0), node(4, 1, 1),
                                 node(5, 3, 0), node(6, 1, 2), node(7, std::nullopt, 5)});
  EXPECT_EQ(store.delete_node(8).error(), "no node with id 8");
  Result<std::vector<Node>> left = store.delete_node(2);
  ASSERT_TRUE(left.ok());
  EXPECT_EQ(left.value().size(), 4u);
  EXPECT_EQ(shape(), (Shape{"1:-:0", "4:1:0", "6:1:1", "7:-:5"}));
  ASSERT_TRUE(store.delete_node(1).ok());
  EXPECT_EQ(shape(), (Shape{"7:-:0"}));
  EXPECT_EQ(saves(), 2);
}

TEST_F(StoreTest, EveryChangeSavesOnceAndReadsNever) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0)});
  store.list_nodes();
  EXPECT_EQ(saves(), 0);
  ASSERT_TRUE(store.move_node(1, std::nullopt, 0).ok());  // changes nothing, saves all the same
  EXPECT_EQ(saves(), 1);
  EXPECT_EQ(disk_.renames, 1);
}

TEST_F(StoreTest, AFailedSaveKeepsTheChange) {
  PlanStore& store = open_nodes({}, 0);
  disk_.fail_writes = 1;
  EXPECT_EQ(store.create_node(std::nullopt, "First").error(),
            std::string("could not write /data/.plan.json.tmp: ") + FakeDisk::kWriteError);
  ASSERT_EQ(store.list_nodes().value().size(), 1u);
  EXPECT_EQ(store.list_nodes().value()[0].id, 1);
  EXPECT_EQ(store.create_node(std::nullopt, "Second").value().id, 2);
  EXPECT_NE(saved().find("First"), std::string::npos);
  EXPECT_NE(saved().find("Second"), std::string::npos);
}

TEST_F(StoreTest, AnExceptionPoisonsTheStoreForGood) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0)});
  disk_.throw_on_write = true;
  const std::string poisoned = "store lock was poisoned by an earlier panic";
  EXPECT_EQ(store.create_node(std::nullopt, "x").error(), poisoned);
  disk_.throw_on_write = false;
  EXPECT_EQ(store.list_nodes().error(), poisoned);
  EXPECT_EQ(store.delete_node(1).error(), poisoned);
  EXPECT_EQ(store.import_plan("{}").message(), poisoned);
  EXPECT_EQ(store.get_plan_note().error(), poisoned);
  EXPECT_EQ(saves(), 1);
}

TEST_F(StoreTest, ResultsAreCopies) {
  PlanStore& store = open_nodes({node(1, std::nullopt, 0, "A")});
  Result<std::vector<Node>> nodes = store.list_nodes();
  nodes.value()[0].title = "changed";
  EXPECT_EQ(store.list_nodes().value()[0].title, "A");
}

TEST_F(StoreTest, NeverHandsOutAnIdInUse) {
  // A hand-edited plan whose next_id lags behind its ids, snapshots included.
  Contents contents;
  contents.next_id = 2;
  contents.nodes = {node(5, std::nullopt, 0)};
  contents.people = {Person{7, "Ann", {}, {}}};
  PlanData old;
  old.nodes = {node(12, std::nullopt, 0)};
  contents.snapshots = {Snapshot{3, 0, std::nullopt, old}};
  PlanStore& store = open(contents);
  EXPECT_EQ(store.create_node(std::nullopt, "x").value().id, 13);
  EXPECT_EQ(store.create_person("Bo").value().id, 14);

  // Nor one that is not positive: the page takes negative ids for other things.
  EXPECT_EQ(open_nodes({}, -5).create_milestone("M", "").value().id, 1);
}

TEST_F(StoreTest, IdsEndWhereThePageHoldsThemExactly) {
  constexpr std::int64_t kLargest = (std::int64_t{1} << 53) - 1;
  const std::string used_up = "no id is left to hand out: ids end at 9007199254740991";
  auto last_id_taken = [](std::int64_t next_id) {
    Contents c;
    c.next_id = next_id;
    c.nodes = {node(1, std::nullopt, 0)};
    c.snapshots = {Snapshot{2, 0, "old", PlanData{}}};
    return c;
  };
  // The last id is handed out; after it every creating operation fails and
  // changes nothing, the automatic snapshot of a restore included.
  PlanStore& store = open(last_id_taken(kLargest - 1));
  EXPECT_EQ(store.create_person("Ann").value().id, kLargest);
  const std::string before = store.export_plan().value();
  const int saves_before = saves();
  EXPECT_EQ(store.create_node(std::nullopt, "x").error(), used_up);
  EXPECT_EQ(store.create_node(1, "x").error(), used_up);
  EXPECT_EQ(store.create_milestone("M", "").error(), used_up);
  EXPECT_EQ(store.create_person("Bo").error(), used_up);
  EXPECT_EQ(store.create_snapshot(std::nullopt).error(), used_up);
  EXPECT_EQ(store.restore_snapshot(2).message(), used_up);
  EXPECT_EQ(store.export_plan().value(), before);
  EXPECT_EQ(saves(), saves_before);
  // A restore that needs no automatic snapshot needs no id.
  Contents off = last_id_taken(kLargest);
  off.auto_snapshot_on_restore = false;
  EXPECT_TRUE(open(off).restore_snapshot(2).ok());

  // A loaded plan is not checked, but its largest id is never passed: no
  // wrap to negative ids and back to ids in use.
  Contents loaded = last_id_taken(3);
  loaded.nodes.push_back(node(std::numeric_limits<std::int64_t>::max(), std::nullopt, 1));
  EXPECT_EQ(open(loaded).create_node(std::nullopt, "x").error(), used_up);
}

TEST_F(StoreTest, WalksEndOnParentLinksInACircle) {
  // 1 -> 2 -> 3 -> 1, and 4 below 1.
  Contents contents;
  contents.nodes = {node(1, 3, 0), node(2, 1, 0), node(3, 2, 0), node(4, 1, 1), node(5, std::nullopt, 0)};
  contents.tiers = tiers_named({"A", "B", "C"});
  PlanStore& store = open(contents);
  EXPECT_EQ(store.create_node(4, "x").error(), "cannot create a node deeper than the last configured tier (C)");
  EXPECT_EQ(store.move_node(2, 4, 0).error(), kSubtree);
  EXPECT_TRUE(store.move_node(5, 4, 0).ok());
  ASSERT_TRUE(store.delete_node(2).ok());
  EXPECT_EQ(shape(), Shape{});
  ASSERT_TRUE(store.set_tiers({}).ok());

  // A circle is deeper than any number of tiers, more tiers than nodes too;
  // without tiers there is no limit.
  contents.tiers = tiers_named({"A", "B", "C", "D", "E", "F", "G", "H"});
  EXPECT_EQ(open(contents).create_node(2, "x").error(),
            "cannot create a node deeper than the last configured tier (H)");
  contents.tiers.clear();
  EXPECT_TRUE(open(contents).create_node(2, "x").ok());
}

}  // namespace
}  // namespace quorvel
