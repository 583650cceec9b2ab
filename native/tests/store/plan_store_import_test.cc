#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <map>

#include "store/plan_json.h"
#include "store_fixture.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

// The store's clock stands at kNow: 2023-11-14 22:13:20.123 UTC.
constexpr const char* kBackup = "/data/plan.before-import.2023-11-14T22-13-20.123Z.json";

Contents live_plan() {
  Contents c;
  c.next_id = 4;
  c.nodes = {node(1, std::nullopt, 0, "Live")};
  c.people = {Person{2, "Ann", {}, {}}};
  c.snapshots = {Snapshot{3, 5, "kept", PlanData{}}};
  c.note = "live";
  return c;
}

std::string text_of(const Contents& c) { return write_contents_pretty(c); }

TEST_F(StoreTest, ImportChecksTheFormatVersion) {
  const struct {
    std::string json;
    std::string error;  // empty: taken
  } cases[] = {
      {R"({"schema_version": 2})", "plan file is from a newer version (format 2, this app reads 1)"},
      {R"({"schema_version": 4294967295})", "plan file is from a newer version (format 4294967295, this app reads 1)"},
      {R"({"schema_version": 1})", ""},
      {R"({"schema_version": 0, "note": "old"})", ""},
      {"{}", ""},
  };
  for (const auto& c : cases) {
    PlanStore& store = open(live_plan());
    Status status = store.import_plan(c.json);
    if (!c.error.empty()) {
      EXPECT_EQ(status.message(), c.error) << c.json;
      EXPECT_EQ(store.export_plan().value(), text_of(live_plan()));
      continue;
    }
    ASSERT_TRUE(status.ok()) << c.json << ": " << status.message();
    Result<Contents> now = read_plan_text(store.export_plan().value());
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(now.value().schema_version, 1u) << c.json;
  }
}

TEST_F(StoreTest, ImportOfAnEmptyObjectGivesTheDefaultPlan) {
  PlanStore& store = open(live_plan());
  ASSERT_TRUE(store.import_plan("{}").ok());
  EXPECT_EQ(store.export_plan().value(), text_of(Contents{}));
  EXPECT_EQ(saved(), text_of(Contents{}));
  EXPECT_TRUE(store.list_snapshots().value().empty());
}

TEST_F(StoreTest, ImportRefusesTextThatIsNoPlan) {
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {"plan", "not a valid plan file: expected value at line 1 column 1"},
      {"{\"nodes\": 3}", "not a valid plan file: invalid type: integer `3`, expected a sequence at line 1 column 11"},
      {"", "not a valid plan file: EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) {
    PlanStore& store = open(live_plan());
    EXPECT_EQ(store.import_plan(c.json).message(), c.error);
    EXPECT_EQ(store.export_plan().value(), text_of(live_plan()));
    EXPECT_EQ(saves(), 0);
  }
}

TEST_F(StoreTest, ImportRefusesRepeatedIdsAndCircles) {
  auto with = [](auto change) {
    Contents c;
    c.next_id = 10;
    c.nodes = {node(1, std::nullopt, 0), node(2, 1, 0)};
    change(c);
    return text_of(c);
  };
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {with([](Contents& c) { c.nodes.push_back(node(2, std::nullopt, 1)); }),
       "not a valid plan file: the id 2 is used more than once"},
      {with([](Contents& c) { c.milestones.push_back({1, "M", ""}); }),
       "not a valid plan file: the id 1 is used more than once"},
      {with([](Contents& c) { c.people = {{7, "A", {}, {}}, {7, "B", {}, {}}}; }),
       "not a valid plan file: the id 7 is used more than once"},
      {with([](Contents& c) { c.snapshots.push_back(Snapshot{2, 0, std::nullopt, {}}); }),
       "not a valid plan file: the id 2 is used more than once"},
      {with([](Contents& c) { c.nodes[0].parent_id = 2; }),
       "not a valid plan file: the parent links of node 1 form a cycle"},
      {with([](Contents& c) { c.nodes.push_back(node(3, 3, 0)); }),
       "not a valid plan file: the parent links of node 3 form a cycle"},
  };
  for (const auto& c : cases) {
    PlanStore& store = open(live_plan());
    EXPECT_EQ(store.import_plan(c.json).message(), c.error);
    EXPECT_EQ(store.export_plan().value(), text_of(live_plan()));
    EXPECT_EQ(saves(), 0);
  }

  // Links to missing nodes and ids repeated only inside snapshots are taken.
  PlanStore& store = open(live_plan());
  EXPECT_TRUE(store.import_plan(with([](Contents& c) {
                     c.nodes.push_back(node(3, 99, 0));
                     PlanData data;
                     data.nodes = c.nodes;
                     c.snapshots.push_back(Snapshot{4, 0, std::nullopt, data});
                   }))
                  .ok());
}

TEST_F(StoreTest, ImportChecksIdsAndSnapshotsLikeThePlan) {
  constexpr std::int64_t kLargest = (std::int64_t{1} << 53) - 1;
  auto with = [](auto change) {
    Contents c;
    c.next_id = 10;
    c.nodes = {node(1, std::nullopt, 0), node(2, 1, 0)};
    PlanData data;
    data.nodes = c.nodes;
    c.snapshots = {Snapshot{3, 0, std::nullopt, data}};
    change(c);
    return text_of(c);
  };
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {with([](Contents& c) { c.nodes[1].id = 0; }), "the id 0 is outside 1 to 9007199254740991"},
      {with([](Contents& c) { c.people = {{-4, "A", {}, {}}}; }), "the id -4 is outside 1 to 9007199254740991"},
      {with([](Contents& c) { c.milestones = {{kLargest + 1, "M", ""}}; }),
       "the id 9007199254740992 is outside 1 to 9007199254740991"},
      {with([](Contents& c) { c.snapshots[0].id = std::numeric_limits<std::int64_t>::max(); }),
       "the id 9223372036854775807 is outside 1 to 9007199254740991"},
      {with([](Contents& c) { c.next_id = kLargest + 1; }),
       "next_id 9007199254740992 is past the last id 9007199254740991"},
      {with([](Contents& c) { c.snapshots[0].data.people = {{kLargest + 1, "A", {}, {}}}; }),
       "snapshot 3: the id 9007199254740992 is outside 1 to 9007199254740991"},
      {with([](Contents& c) { c.snapshots[0].data.milestones = {{2, "M", ""}}; }),
       "snapshot 3: the id 2 is used more than once"},
      {with([](Contents& c) { c.snapshots[0].data.nodes.push_back(node(3, 1, 1)); }),
       "snapshot 3: the id 3 is used more than once"},
      {with([](Contents& c) { c.snapshots[0].data.nodes[0].parent_id = 2; }),
       "snapshot 3: the parent links of node 1 form a cycle"},
  };
  for (const auto& c : cases) {
    PlanStore& store = open(live_plan());
    EXPECT_EQ(store.import_plan(c.json).message(), "not a valid plan file: " + c.error);
    EXPECT_EQ(store.export_plan().value(), text_of(live_plan()));
    EXPECT_EQ(saves(), 0);
  }

  // The largest id is taken, and then nothing more can be created.
  PlanStore& store = open(live_plan());
  ASSERT_TRUE(store.import_plan(with([](Contents& c) { c.nodes[1].id = kLargest; })).ok());
  EXPECT_EQ(store.create_milestone("M", "").error(), "no id is left to hand out: ids end at 9007199254740991");
}

TEST_F(StoreTest, ImportRaisesALaggingNextId) {
  Contents incoming;
  incoming.next_id = 1;
  incoming.nodes = {node(5, std::nullopt, 0)};
  PlanData old;
  old.nodes = {node(8, std::nullopt, 0)};
  incoming.snapshots = {Snapshot{6, 0, std::nullopt, old}};
  PlanStore& store = open(live_plan());
  ASSERT_TRUE(store.import_plan(text_of(incoming)).ok());
  EXPECT_EQ(read_plan_text(store.export_plan().value()).value().next_id, 8);
  EXPECT_EQ(store.create_node(std::nullopt, "x").value().id, 9);
}

TEST_F(StoreTest, ExportThenImportKeepsThePlanByteForByte) {
  Contents contents = live_plan();
  contents.auto_snapshot_on_restore = false;
  contents.print.who = "r:dev";
  contents.nodes[0].guesstimate_days = 0.1;
  PlanStore& store = open(contents);
  const std::string exported = store.export_plan().value();
  ASSERT_TRUE(store.import_plan(exported).ok());
  EXPECT_EQ(store.export_plan().value(), exported);
  EXPECT_EQ(saved(), exported);

  contents.schema_version = 0;
  PlanStore& old = open(contents);
  ASSERT_TRUE(old.import_plan(old.export_plan().value()).ok());
  contents.schema_version = 1;
  EXPECT_EQ(old.export_plan().value(), text_of(contents));
}

TEST_F(StoreTest, ImportKeepsTheReplacedPlanBesideThePlanFile) {
  PlanStore& store = open(live_plan());
  ASSERT_TRUE(store.import_plan("{}").ok());
  EXPECT_EQ(disk_.files.at(kBackup), text_of(live_plan()));
  EXPECT_EQ(saves(), 2);

  PlanStore& refused = open(live_plan());
  disk_.files.clear();
  disk_.fail_writes = 1;
  EXPECT_EQ(refused.import_plan("{}").message(),
            std::string("could not write /data/.plan.before-import.2023-11-14T22-13-20.123Z.json.tmp: ") +
                FakeDisk::kWriteError);
  EXPECT_EQ(refused.export_plan().value(), text_of(live_plan()));
  EXPECT_EQ(saved(), "");
  EXPECT_TRUE(disk_.files.empty()) << "no partial backup is left: " << disk_.files.begin()->first;
}

// An import killed while writing its backup leaves the backup's temporary
// file; the next import removes it, and nothing else of that shape.
TEST_F(StoreTest, ImportRemovesTheTemporaryFileOfAKilledOne) {
  PlanStore& store = open(live_plan());
  const std::string killed = "/data/.plan.before-import.2023-11-14T22-13-19.000Z.json.tmp";
  const std::string others[] = {"/data/.plan.before-import.notes.json.tmp", "/data/.plan.json.tmp.keep",
                                "/data/.plan.before-import.2023-11-14T22-13-19.000Z.json"};
  disk_.files[killed] = "half a pla";
  for (const std::string& other : others) disk_.files[other] = "not ours";
  ASSERT_TRUE(store.import_plan("{}").ok());
  EXPECT_EQ(disk_.files.count(killed), 0u);
  for (const std::string& other : others) EXPECT_EQ(disk_.files[other], "not ours") << other;
  EXPECT_EQ(disk_.files.at(kBackup), text_of(live_plan()));
}

// The backups in a real folder, beside files the program did not write.
class BackupFolderTest : public ::testing::Test {
 protected:
  std::int64_t now_ = 1700000000123;  // 2023-11-14 22:13:20.123 UTC
  testing::TempDir dir_;
  PlanStore store_{PlanFile(dir_.file("plan.json")), live_plan(), [this] { return now_; }};

  std::string backup(std::string_view stamp) const {
    return dir_.file("plan.before-import." + std::string(stamp) + ".json");
  }
  // Every file of the folder but plan.json, with its content.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "plan.json") out[name] = testing::read_file(entry.path().string());
    }
    return out;
  }
  void import_note(const std::string& note) {
    Contents next;
    next.note = note;
    ASSERT_TRUE(store_.import_plan(text_of(next)).ok()) << note;
  }
};

// A file named for a later time than any backup could have, or for the
// backup's own name, stays as it is; the backup takes a free name.
TEST_F(BackupFolderTest, ABackupNeverReplacesAFile) {
  testing::write_file(backup("9999-12-31T23-59-59.999Z"), "planted");
  testing::write_file(backup("2023-11-14T22-13-20.123Z"), "the user's");
  import_note("one");
  import_note("two");
  Contents one;
  one.note = "one";
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"plan.before-import.9999-12-31T23-59-59.999Z.json", "planted"},
                         {"plan.before-import.2023-11-14T22-13-20.123Z.json", "the user's"},
                         {"plan.before-import.2023-11-14T22-13-20.124Z.json", text_of(live_plan())},
                         {"plan.before-import.2023-11-14T22-13-20.125Z.json", text_of(one)},
                     }));
}

TEST_F(BackupFolderTest, PruningKeepsTheTenNewestItWroteAndTouchesNothingElse) {
  const std::map<std::string, std::string> planted = {
      {"plan.before-import.9999-12-31T23-59-59.999Z.json", "later than now"},
      {"plan.before-import.2023-02-30T00-00-00.000Z.json", "no such day"},
      {"plan.before-import.2023-11-14T25-00-00.000Z.json", "no such hour"},
      {"plan.before-import.json", "from an earlier version"},
      {"plan.before-import.2023-11-14T22-13-20.1234Z.json", "not ours either"},
      {"notes.txt", "the user's"},
  };
  for (const auto& [name, bytes] : planted) testing::write_file(dir_.file(name), bytes);
  testing::write_file(backup("2023-01-01T00-00-00.000Z"), "an old backup");
  for (int i = 0; i < 12; ++i) {
    now_ += 1000;
    import_note("import " + std::to_string(i));
  }
  std::map<std::string, std::string> expected = planted;
  Contents replaced;
  for (int i = 2; i < 12; ++i) {
    replaced.note = "import " + std::to_string(i - 1);
    expected["plan.before-import.2023-11-14T22-13-" + std::to_string(21 + i) + ".123Z.json"] = text_of(replaced);
  }
  EXPECT_EQ(files(), expected);
}

TEST_F(StoreTest, EachImportKeepsItsOwnBackupAndTheNewestTenStay) {
  PlanStore& store = open(live_plan());
  disk_.files["/data/plan.before-import.json"] = "from an earlier version";
  disk_.files["/data/plan.before-import.mine.json"] = "the user's";
  disk_.files["/data/plan.before-import.2023-11-14T22-13-20.1234Z.json"] = "not ours either";
  std::vector<std::string> replaced;
  for (int i = 0; i < 12; ++i) {
    replaced.push_back(store.export_plan().value());
    Contents next;
    next.note = "import " + std::to_string(i);
    ASSERT_TRUE(store.import_plan(text_of(next)).ok());
  }
  // Imports within one millisecond take the next free one.
  std::vector<std::string> backups;
  for (const auto& [path, bytes] : disk_.files) {
    if (path.starts_with("/data/plan.before-import.2023")) backups.push_back(path);
  }
  ASSERT_EQ(backups.size(), 11u);
  EXPECT_EQ(backups[0], "/data/plan.before-import.2023-11-14T22-13-20.1234Z.json");
  for (int i = 0; i < 10; ++i) {
    const std::string path = "/data/plan.before-import.2023-11-14T22-13-20.1" + std::to_string(25 + i) + "Z.json";
    EXPECT_EQ(disk_.files[path], replaced[static_cast<std::size_t>(i + 2)]) << path;
  }
  EXPECT_EQ(disk_.files["/data/plan.before-import.json"], "from an earlier version");
  EXPECT_EQ(disk_.files["/data/plan.before-import.mine.json"], "the user's");
}

TEST_F(StoreTest, AFailedSaveKeepsTheImportedPlan) {
  PlanStore& store = open(live_plan());
  Contents incoming;
  incoming.note = "imported";
  disk_.fail_write_at = 2;  // the backup is written, the plan file is not
  EXPECT_EQ(store.import_plan(text_of(incoming)).message(),
            std::string("could not write /data/.plan.json.tmp: ") + FakeDisk::kWriteError);
  EXPECT_EQ(store.get_plan_note().value(), "imported");
  EXPECT_EQ(disk_.files.at(kBackup), text_of(live_plan()));
  ASSERT_TRUE(store.set_respect_weekends(false).ok());
  EXPECT_EQ(saved(), store.export_plan().value());
}

}  // namespace
}  // namespace quorvel
