#include <gtest/gtest.h>

#include "store/plan_json.h"
#include "store_fixture.h"

namespace quorvel {
namespace {

// Two nodes, a person, a tier, a note and the weekend flag.
Contents small_plan() {
  Contents c;
  c.next_id = 10;
  c.nodes = {node(1, std::nullopt, 0, "Phase"), node(2, 1, 0, "Task")};
  c.people = {Person{3, "Ann", {"dev"}, {}}};
  c.tiers = tiers_named({"Phase", "Task"});
  c.note = "plan note";
  return c;
}

TEST_F(StoreTest, SnapshotsKeepTheirLabelsAsGiven) {
  PlanStore& store = open(small_plan());
  Result<Snapshot> none = store.create_snapshot(std::nullopt);
  Result<Snapshot> empty = store.create_snapshot("");
  Result<Snapshot> spaced = store.create_snapshot(" v1 ");
  EXPECT_EQ(none.value().id, 11);
  EXPECT_EQ(none.value().taken_at, kNow);
  EXPECT_FALSE(none.value().label.has_value());
  EXPECT_EQ(empty.value().label, std::optional<std::string>(""));
  EXPECT_EQ(spaced.value().label, std::optional<std::string>(" v1 "));
  EXPECT_TRUE(none.value().data == plan_data_of(small_plan()));

  EXPECT_EQ(store.rename_snapshot(99, "x").error(), "no snapshot with id 99");
  EXPECT_FALSE(store.rename_snapshot(13, std::nullopt).value().label.has_value());
  Result<Snapshot> renamed = store.rename_snapshot(11, "");
  EXPECT_EQ(renamed.value().label, std::optional<std::string>(""));
  EXPECT_EQ(renamed.value().taken_at, kNow);

  EXPECT_TRUE(store.delete_snapshot(12).ok());
  EXPECT_EQ(store.delete_snapshot(12).message(), "no snapshot with id 12");
  std::vector<Snapshot> left = store.list_snapshots().value();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].id, 11);
  EXPECT_EQ(left[1].id, 13);
  EXPECT_EQ(saves(), 6);
}

TEST_F(StoreTest, RestoreTakesAnAutomaticSnapshotOnlyWhenNeeded) {
  PlanStore& store = open(small_plan());
  ASSERT_TRUE(store.create_snapshot("before").ok());  // id 11
  ASSERT_TRUE(store.restore_snapshot(11).ok());
  EXPECT_EQ(store.list_snapshots().value().size(), 1u) << "the snapshot just taken holds the live plan";

  ASSERT_TRUE(store.update_node(2, "Renamed", {}, std::nullopt, std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(store.restore_snapshot(11).ok());
  std::vector<Snapshot> snapshots = store.list_snapshots().value();
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[1].id, 12);
  EXPECT_EQ(snapshots[1].taken_at, kNow);
  EXPECT_FALSE(snapshots[1].label.has_value());
  EXPECT_EQ(snapshots[1].data.nodes[1].title, "Renamed");
  EXPECT_EQ(store.list_nodes().value()[1].title, "Task");

  ASSERT_TRUE(store.restore_snapshot(11).ok());
  EXPECT_EQ(store.list_snapshots().value().size(), 2u) << "restoring twice appends once";
  ASSERT_TRUE(store.restore_snapshot(12).ok());
  EXPECT_EQ(store.list_snapshots().value().size(), 2u) << "any stored snapshot may match";
  EXPECT_EQ(store.list_nodes().value()[1].title, "Renamed");
  EXPECT_EQ(store.restore_snapshot(5).message(), "no snapshot with id 5");
}

TEST_F(StoreTest, ASnapshotKeepsItsDataWhileTheLivePlanChanges) {
  PlanStore& store = open(small_plan());
  ASSERT_TRUE(store.create_snapshot(std::nullopt).ok());  // 11
  const PlanData taken = plan_data_of(small_plan());
  ASSERT_TRUE(store.update_node(2, "Renamed", {"pm"}, 2.0, std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(store.set_plan_note("edited").ok());
  EXPECT_TRUE(store.list_snapshots().value()[0].data == taken);

  // The restored plan is the live one's own: editing it leaves the snapshot.
  ASSERT_TRUE(store.restore_snapshot(11).ok());  // automatic snapshot 12
  ASSERT_TRUE(store.update_node(1, "Changed after", {}, std::nullopt, std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(store.delete_person(3).ok());
  std::vector<Snapshot> snapshots = store.list_snapshots().value();
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_TRUE(snapshots[0].data == taken);
  EXPECT_EQ(snapshots[1].data.nodes[1].title, "Renamed");
  EXPECT_EQ(snapshots[1].data.note, "edited");
  ASSERT_TRUE(store.restore_snapshot(12).ok());
  EXPECT_EQ(store.list_nodes().value()[0].title, "Phase");
  EXPECT_EQ(store.list_people().value().size(), 1u);
}

TEST_F(StoreTest, RestoreCountsAReorderAsAChange) {
  PlanStore& store = open(small_plan());
  ASSERT_TRUE(store.create_snapshot(std::nullopt).ok());
  ASSERT_TRUE(store.create_node(std::nullopt, "Second").ok());
  ASSERT_TRUE(store.create_snapshot(std::nullopt).ok());  // 13
  ASSERT_TRUE(store.move_node(12, std::nullopt, 0).ok());
  ASSERT_TRUE(store.restore_snapshot(11).ok());
  EXPECT_EQ(store.list_snapshots().value().size(), 3u);
}

TEST_F(StoreTest, RestoreWithoutTheFlagLosesTheLivePlan) {
  Contents contents = small_plan();
  contents.auto_snapshot_on_restore = false;
  PlanStore& store = open(contents);
  ASSERT_TRUE(store.create_snapshot(std::nullopt).ok());
  ASSERT_TRUE(store.create_node(std::nullopt, "Lost").ok());
  ASSERT_TRUE(store.restore_snapshot(11).ok());
  EXPECT_EQ(store.list_snapshots().value().size(), 1u);
  EXPECT_EQ(store.list_nodes().value().size(), 2u);
  EXPECT_FALSE(store.get_auto_snapshot_on_restore().value());
  EXPECT_TRUE(store.enable_auto_snapshot_on_restore().value());
  EXPECT_TRUE(store.enable_auto_snapshot_on_restore().value());
  EXPECT_TRUE(store.get_auto_snapshot_on_restore().value());
  EXPECT_EQ(saves(), 5);
}

TEST_F(StoreTest, RestoreBringsBackThePlanDataAndKeepsTheRest) {
  PlanStore& store = open(small_plan());
  ASSERT_TRUE(store.create_snapshot("v1").ok());  // 11
  PrintSettings print;
  print.rows = "leaves";
  print.who = "p:Ann";
  ASSERT_TRUE(store.set_print_settings(print).ok());
  ASSERT_TRUE(store.set_tiers({{"Only", "", ""}}).ok());
  ASSERT_TRUE(store.set_respect_weekends(true).ok());
  ASSERT_TRUE(store.set_plan_note("changed").ok());
  ASSERT_TRUE(store.create_milestone("M", "2024-05-01").ok());  // 12
  ASSERT_TRUE(store.delete_person(3).ok());

  ASSERT_TRUE(store.restore_snapshot(11).ok());  // automatic snapshot 13
  EXPECT_EQ(store.list_tiers().value()[1].name, "Task");
  EXPECT_FALSE(store.get_respect_weekends().value());
  EXPECT_EQ(store.get_plan_note().value(), "plan note");
  EXPECT_TRUE(store.list_milestones().value().empty());
  EXPECT_EQ(store.list_people().value().size(), 1u);
  EXPECT_EQ(store.get_print_settings().value().rows, "leaves");
  std::vector<Snapshot> snapshots = store.list_snapshots().value();
  ASSERT_EQ(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[0].label, std::optional<std::string>("v1"));
  EXPECT_EQ(snapshots[1].id, 13);
  EXPECT_TRUE(snapshots[1].data.respect_weekends);
  EXPECT_EQ(store.create_node(std::nullopt, "x").value().id, 14);
}

TEST_F(StoreTest, AFailedRestoreSaveKeepsTheRestore) {
  PlanStore& store = open(small_plan());
  ASSERT_TRUE(store.create_snapshot(std::nullopt).ok());
  ASSERT_TRUE(store.set_plan_note("new").ok());
  disk_.fail_writes = 1;
  EXPECT_FALSE(store.restore_snapshot(11).ok());
  EXPECT_EQ(store.get_plan_note().value(), "plan note");
  EXPECT_EQ(store.list_snapshots().value().size(), 2u);
}

TEST_F(StoreTest, SettingsAreStoredAsReceivedOrTrimmed) {
  PlanStore& store = open(small_plan());
  EXPECT_EQ(store.set_plan_note("\n\n  First line\n\nlast line \n\n").value(), "First line\n\nlast line");
  EXPECT_EQ(store.get_plan_note().value(), "First line\n\nlast line");
  EXPECT_EQ(store.set_plan_note(" \n\t\xE3\x80\x80").value(), "");

  PrintSettings odd;
  odd.rows = "no such rows";
  odd.tier = "";
  odd.part = -4;
  odd.stage = 0;
  odd.who = " r:dev ";
  odd.ticks = true;
  PrintSettings stored = store.set_print_settings(odd).value();
  EXPECT_EQ(stored.rows, "no such rows");
  EXPECT_EQ(stored.who, std::optional<std::string>(" r:dev "));
  EXPECT_EQ(store.get_print_settings().value().part, std::optional<std::int64_t>(-4));
  EXPECT_TRUE(store.get_print_settings().value().ticks);

  EXPECT_FALSE(store.set_respect_weekends(false).value());
  EXPECT_TRUE(store.set_respect_weekends(true).value());
  EXPECT_TRUE(store.get_respect_weekends().value());
  EXPECT_EQ(saves(), 5) << "a setting saves even when it does not change";
}

TEST_F(StoreTest, ExportIsWhatASaveWrites) {
  Contents contents = small_plan();
  contents.schema_version = 7;
  PlanStore& store = open(contents);
  EXPECT_EQ(store.export_plan().value(), write_contents_pretty(contents));
  ASSERT_TRUE(store.set_respect_weekends(true).ok());
  EXPECT_EQ(store.export_plan().value(), saved());
  EXPECT_EQ(saves(), 1);
}

TEST_F(StoreTest, TheKeptSnapshotListIsWhatTheWriterGives) {
  Contents contents;
  contents.nodes = {node(1, std::nullopt, 0, "A")};
  contents.next_id = 1;
  PlanStore& store = open(contents);
  auto same = [&](const char* step) {
    EXPECT_EQ(store.list_snapshots_json().value(), to_compact_json(store.list_snapshots().value())) << step;
  };
  same("none");
  const std::int64_t first = store.create_snapshot("one").value().id;
  same("one taken");
  ASSERT_TRUE(store.update_node(1, "B", {"dev"}, 2, std::nullopt, std::nullopt).ok());
  const std::int64_t second = store.create_snapshot(std::nullopt).value().id;
  same("two taken");
  ASSERT_TRUE(store.rename_snapshot(first, "renamed \"1\"").ok());
  same("renamed");
  ASSERT_TRUE(store.rename_snapshot(first, std::nullopt).ok());
  same("label cleared");
  ASSERT_TRUE(store.update_node(1, "C", {}, std::nullopt, std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(store.restore_snapshot(first).ok());
  same("restored, with an automatic snapshot");
  ASSERT_TRUE(store.delete_snapshot(second).ok());
  same("deleted");

  // An import may bring snapshots with the same ids, times and labels but
  // other data.
  Contents incoming = contents;
  PlanData other;
  other.note = "imported";
  incoming.next_id = 10;
  incoming.snapshots = {Snapshot{first, kNow, std::nullopt, other}};
  ASSERT_TRUE(store.import_plan(write_contents_pretty(incoming)).ok());
  same("imported");
  EXPECT_NE(store.list_snapshots_json().value().find("imported"), std::string::npos);

  // A loaded plan whose snapshot ids repeat.
  Contents repeated;
  repeated.snapshots = {Snapshot{4, 1, "a", PlanData{}}, Snapshot{4, 2, "b", other}};
  PlanStore& loaded = open(repeated);
  EXPECT_EQ(loaded.list_snapshots_json().value(), to_compact_json(repeated.snapshots));
}

TEST(SystemTimeTest, CountsMillisecondsSince1970) {
  const std::int64_t now = system_time_ms();
  EXPECT_GT(now, 1600000000000);  // after September 2020
  EXPECT_LT(now, 4102444800000);  // before 2100
}

}  // namespace
}  // namespace quorvel
