#include <gtest/gtest.h>

#include "store_fixture.h"

namespace quorvel {
namespace {

TEST_F(StoreTest, MilestonesCheckTheIdBeforeTheTitle) {
  PlanStore& store = open_nodes({}, 0);
  EXPECT_EQ(store.create_milestone("  ", "2024-01-01").error(), "title must not be empty");
  Result<Milestone> launch = store.create_milestone(" Launch ", "");
  ASSERT_TRUE(launch.ok());
  EXPECT_EQ(launch.value().id, 1);
  EXPECT_EQ(launch.value().title, "Launch");
  EXPECT_EQ(launch.value().date, "");

  EXPECT_EQ(store.update_milestone(7, " ", "x").error(), "no milestone with id 7");
  EXPECT_EQ(store.update_milestone(1, "\t", "x").error(), "title must not be empty");
  Result<Milestone> moved = store.update_milestone(1, "Go live\xE2\x80\x83", " not a date ");
  EXPECT_EQ(moved.value().title, "Go live");
  EXPECT_EQ(moved.value().date, " not a date ");
  EXPECT_EQ(saves(), 2);

  ASSERT_TRUE(store.create_milestone("Second", "2024-02-01").ok());
  EXPECT_TRUE(store.delete_milestone(1).ok());
  EXPECT_EQ(store.delete_milestone(1).message(), "no milestone with id 1");
  ASSERT_EQ(store.list_milestones().value().size(), 1u);
  EXPECT_EQ(store.list_milestones().value()[0].title, "Second");
}

TEST_F(StoreTest, PeopleCheckIdThenNameThenRanges) {
  PlanStore& store = open_nodes({}, 0);
  EXPECT_EQ(store.create_person(" \xC2\xA0").error(), "name must not be empty");
  ASSERT_EQ(store.create_person(" Ann ").value().name, "Ann");
  const int before = saves();

  const struct {
    std::int64_t id;
    std::string name;
    std::vector<DateRange> blocks;
    std::string error;  // empty: accepted
  } cases[] = {
      {5, "", {{"2024-03-10", "2024-03-01"}}, "no person with id 5"},
      {1, " ", {{"2024-03-10", "2024-03-01"}}, "name must not be empty"},
      {1, "Ann", {{"2024-03-10", "2024-03-01"}}, "block end (2024-03-01) must not be before its start (2024-03-10)"},
      {1, "Ann", {{"2024-1-5", "2024-01-05"}}, "block end (2024-01-05) must not be before its start (2024-1-5)"},
      {1, "Ann", {{"2024-01-01", "2024-01-02"}, {"b", "a"}, {"z", "y"}}, "block end (a) must not be before its start (b)"},
      {1, "Ann", {{"2024-01-05x", "2024-01-05"}}, "block end (2024-01-05) must not be before its start (2024-01-05x)"},
      {1, "Ann", {{"\xC3\xA9", "z"}}, "block end (z) must not be before its start (\xC3\xA9)"},  // bytes, unsigned
      {1, "Ann", {{"2024-01-05", "2024-01-05"}}, ""},
      {1, "Ann", {{"2024-01-05", "2024-01-05x"}, {"", ""}}, ""},
  };
  for (const auto& c : cases) {
    Result<Person> updated = store.update_person(c.id, c.name, {"dev"}, c.blocks);
    if (c.error.empty()) {
      EXPECT_TRUE(updated.ok()) << updated.error();
    } else {
      ASSERT_FALSE(updated.ok());
      EXPECT_EQ(updated.error(), c.error);
    }
  }
  EXPECT_EQ(saves(), before + 2);

  Result<Person> ann = store.update_person(1, " Ann B ", {" qa ", "qa", ""}, {{"b", "c"}, {"a", "d"}, {"b", "c"}});
  ASSERT_TRUE(ann.ok());
  EXPECT_EQ(ann.value().name, "Ann B");
  EXPECT_EQ(ann.value().roles, (std::vector<std::string>{" qa ", "qa", ""}));
  ASSERT_EQ(ann.value().blocks.size(), 3u);
  EXPECT_EQ(ann.value().blocks[1].from, "a");

  const std::size_t stored_blocks = store.list_people().value()[0].blocks.size();
  EXPECT_FALSE(store.update_person(1, "X", {}, {{"b", "a"}}).ok());
  EXPECT_EQ(store.list_people().value()[0].name, "Ann B") << "a refused range changes nothing";
  EXPECT_EQ(store.list_people().value()[0].blocks.size(), stored_blocks);

  EXPECT_TRUE(store.delete_person(1).ok());
  EXPECT_EQ(store.delete_person(1).message(), "no person with id 1");
}

TEST_F(StoreTest, SetTiersTrimsAndRefusesWholeLists) {
  Contents contents;
  contents.tiers = tiers_named({"Old"});
  PlanStore& store = open(contents);
  const struct {
    std::vector<Tier> tiers;
    std::string error;
  } refused[] = {
      {{{"Phase", "", ""}, {"Task", "", ""}, {"Task ", "", ""}}, "duplicate tier name: Task"},
      {{{"Phase", "", ""}, {" \t", "", ""}}, "a tier name must not be empty"},
      {{{"", "", ""}, {"A", "", ""}, {"A", "", ""}}, "a tier name must not be empty"},
      {{{"\xE3\x80\x80" "A", "", ""}, {"A\n", "", ""}}, "duplicate tier name: A"},
  };
  for (const auto& c : refused) EXPECT_EQ(store.set_tiers(c.tiers).error(), c.error);
  EXPECT_EQ(saves(), 0);
  EXPECT_EQ(store.list_tiers().value()[0].name, "Old");

  Result<std::vector<Tier>> set = store.set_tiers({{" Phase ", " P ", " first "}, {"phase", "", ""}});
  ASSERT_TRUE(set.ok());
  ASSERT_EQ(set.value().size(), 2u);
  EXPECT_EQ(set.value()[0].name, "Phase");
  EXPECT_EQ(set.value()[0].short_, "P");
  EXPECT_EQ(set.value()[0].note, "first");
  EXPECT_EQ(set.value()[1].name, "phase");
  EXPECT_EQ(store.list_tiers().value().size(), 2u);

  ASSERT_TRUE(store.create_node(std::nullopt, "a").ok());
  ASSERT_TRUE(store.create_node(1, "b").ok());
  EXPECT_FALSE(store.create_node(2, "c").ok());
  EXPECT_TRUE(store.set_tiers({}).value().empty());
  EXPECT_TRUE(store.create_node(2, "c").ok()) << "no tiers, no limit";
}

TEST_F(StoreTest, AFailedSaveKeepsTheConsumedId) {
  PlanStore& store = open_nodes({}, 0);
  disk_.fail_writes = 1;
  EXPECT_FALSE(store.create_person("Ann").ok());
  EXPECT_EQ(store.list_people().value().size(), 1u);
  EXPECT_EQ(store.create_milestone("M", "").value().id, 2);
}

}  // namespace
}  // namespace quorvel
