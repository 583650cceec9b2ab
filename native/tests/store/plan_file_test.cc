#include "store/plan_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "store/plan_json.h"
#include "fake_disk.h"
#include "store/plan_store.h"
#include "support/os_errors.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

DataDirResolver resolves_to(std::string dir) {
  return [dir] { return Result<std::string>(dir); };
}

TEST(PlanFilePathTest, CreatesTheDataDirectory) {
  testing::TempDir dir;
  const std::string data = dir.file("share/com.quorvel.app");
  Result<std::string> path = plan_file_path(resolves_to(data));
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path.value(), data + "/plan.json");
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_FALSE(std::filesystem::exists(path.value()));
  EXPECT_TRUE(plan_file_path(resolves_to(data)).ok()) << "an existing directory is fine";
  EXPECT_EQ(plan_file_path(resolves_to("")).value(), "plan.json") << "an empty directory is the current one";
}

TEST(PlanFilePathTest, ReportsWhatStandsInTheWay) {
  testing::TempDir dir;
  testing::write_file(dir.file("file"), "");
  const struct {
    std::string data;
    std::string error;
  } cases[] = {
      {dir.file("file"), "could not create " + dir.file("file") + ": " + os_error_text(testing::kFileInTheWay)},
#ifdef _WIN32
      // A file on the way reads as a missing folder there, so its parent is
      // made first, and a file has the parent's name.
      {dir.file("file/sub"), "could not create " + dir.file("file/sub") + ": " + os_error_text(testing::kFileInTheWay)},
#else
      {dir.file("file/sub"), "could not create " + dir.file("file/sub") + ": " + os_error_text(testing::kFileAsFolder)},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(plan_file_path(resolves_to(c.data)).error(), c.error);
  EXPECT_EQ(plan_file_path([] { return Result<std::string>::error("unknown path"); }).error(),
            "no app data directory: unknown path");
}

// What is joined to a folder keeps the separator the folder uses (the plan
// file here, a backup beside the plan the same way); Windows takes both, and
// its own where the folder has none.
TEST(PlanFilePathTest, JoinsWithTheSeparatorThePathUses) {
  const struct {
    std::string data, plan;
  } cases[] = {
      {"/home/ann/.local/share/com.quorvel.app", "/home/ann/.local/share/com.quorvel.app/plan.json"},
      {"/", "/plan.json"},
#ifdef _WIN32
      {"C:\\Users\\Ann\\AppData\\Roaming\\com.quorvel.app",
       "C:\\Users\\Ann\\AppData\\Roaming\\com.quorvel.app\\plan.json"},
      {"C:/Users/Ann/com.quorvel.app", "C:/Users/Ann/com.quorvel.app/plan.json"},
      {"C:\\Users/Ann\\com.quorvel.app", "C:\\Users/Ann\\com.quorvel.app\\plan.json"},
      {"C:\\", "C:\\plan.json"},
      {"com.quorvel.app", "com.quorvel.app\\plan.json"},
#else
      {"com.quorvel.app", "com.quorvel.app/plan.json"},
#endif
  };
  for (const auto& c : cases) {
    FakeDisk disk;
    EXPECT_EQ(plan_file_path(resolves_to(c.data), disk).value(), c.plan) << c.data;
  }
}

TEST(PlanFileTest, FirstStartHasNoFileUntilTheFirstChange) {
  testing::TempDir dir;
  const std::string path = plan_file_path(resolves_to(dir.file("app"))).value();
  PlanFile file(path);
  Result<Contents> loaded = file.load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(write_contents_pretty(loaded.value()), write_contents_pretty(Contents{}));
  EXPECT_FALSE(std::filesystem::exists(path));

  PlanStore store(std::move(file), std::move(loaded.value()));
  ASSERT_TRUE(store.create_node(std::nullopt, "First").ok());
  Result<Contents> again = PlanFile(path).load();
  ASSERT_TRUE(again.ok());
  ASSERT_EQ(again.value().nodes.size(), 1u);
  EXPECT_EQ(again.value().nodes[0].title, "First");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("app")), {}), 1) << "no temporary file left";
}

TEST(PlanFileTest, LoadsMinimalFilesAsTheDefaultPlan) {
  for (const std::string text : {"{}", "[]", " {\n}\n"}) {
    testing::TempDir dir;
    testing::write_file(dir.file("plan.json"), text);
    PlanFile file(dir.file("plan.json"));
    Result<Contents> loaded = file.load();
    ASSERT_TRUE(loaded.ok()) << text << ": " << loaded.error();
    PlanStore store(std::move(file), std::move(loaded.value()));
    ASSERT_TRUE(store.set_respect_weekends(false).ok());
    const std::string saved = testing::read_file(dir.file("plan.json"));
    EXPECT_EQ(saved, write_contents_pretty(Contents{})) << text;
    EXPECT_EQ(saved.size(), 539u);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 28);
  }
}

TEST(PlanFileTest, KeepsTheFormatVersionItFinds) {
  testing::TempDir dir;
  testing::write_file(dir.file("plan.json"), R"({"schema_version": 7, "next_id": 3})");
  PlanFile file(dir.file("plan.json"));
  Result<Contents> loaded = file.load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().schema_version, 7u);
  PlanStore store(std::move(file), std::move(loaded.value()));
  ASSERT_EQ(store.create_milestone("M", "").value().id, 4);
  Contents expected;
  expected.schema_version = 7;
  expected.next_id = 4;
  expected.milestones = {{4, "M", ""}};
  EXPECT_EQ(testing::read_file(dir.file("plan.json")), write_contents_pretty(expected));
}

TEST(PlanFileTest, KeepsANewerFormatsFileAsLoadedBeforeSavingOverIt) {
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  const std::string copy = dir.file("plan.format-2.json");
  const std::string newer = "{\n  \"schema_version\": 2,\n  \"next_id\": 1,\n  \"nodes\": [{\"id\": 1, \"order\": 0, "
                            "\"title\": \"A\", \"roles\": [], \"colour\": \"red\"}],\n  \"budget\": {\"eur\": 5}\n}";
  testing::write_file(path, newer);
  {
    PlanFile file(path);
    Result<Contents> loaded = file.load();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_FALSE(std::filesystem::exists(copy)) << "loading writes nothing";
    PlanStore store(std::move(file), std::move(loaded.value()));
    ASSERT_TRUE(store.create_node(std::nullopt, "B").ok());
    ASSERT_TRUE(store.create_node(std::nullopt, "C").ok());
  }
  EXPECT_EQ(testing::read_file(copy), newer);
  Result<Contents> saved = PlanFile(path).load();
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value().schema_version, 2u);
  EXPECT_EQ(saved.value().nodes.size(), 3u);

  // The next run finds the file as this program wrote it: nothing in it is
  // unknown, and the copy of the newer program's file stays as it was.
  {
    PlanFile file(path);
    Result<Contents> loaded = file.load();
    ASSERT_TRUE(loaded.ok());
    PlanStore store(std::move(file), std::move(loaded.value()));
    ASSERT_TRUE(store.create_node(std::nullopt, "D").ok());
  }
  EXPECT_EQ(testing::read_file(copy), newer);
  EXPECT_FALSE(std::filesystem::exists(dir.file("plan.format-1.json")));
}

TEST(PlanFileTest, AFailedCopyOfANewerFormatsFileFailsTheSave) {
  FakeDisk disk;
  const std::string newer = R"({"schema_version": 3, "extra": true})";
  disk.files["/data/plan.json"] = newer;
  PlanFile file("/data/plan.json", disk);
  Result<Contents> loaded = file.load();
  ASSERT_TRUE(loaded.ok());
  PlanStore store(std::move(file), std::move(loaded.value()));
  disk.fail_writes = 1;
  EXPECT_EQ(store.set_plan_note("n").error(),
            std::string("could not write /data/.plan.format-3.json.tmp: ") + FakeDisk::kWriteError);
  EXPECT_EQ(disk.files["/data/plan.json"], newer);
  EXPECT_EQ(disk.files.count("/data/plan.format-3.json"), 0u);
  // The next save makes the copy, then saves.
  ASSERT_TRUE(store.set_plan_note("n").ok());
  EXPECT_EQ(disk.files["/data/plan.format-3.json"], newer);
  EXPECT_EQ(disk.files["/data/plan.json"], store.export_plan().value());
}

TEST(PlanFileTest, RefusesFilesThatAreNoPlan) {
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  testing::write_file(path, "");
  EXPECT_EQ(PlanFile(path).load().error(), path + " is corrupt: EOF while parsing a value at line 1 column 0");
  testing::write_file(path, "\xEF\xBB\xBF{}");
  EXPECT_EQ(PlanFile(path).load().error(), path + " is corrupt: expected value at line 1 column 1");

  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_EQ(PlanFile(path).load().error(), os_error_text(testing::kFolderAsFile));
}

// A plan file is held to the rules an imported plan is held to: one that
// breaks them is refused as a corrupt file is, and left as it is.
TEST(PlanFileTest, RefusesPlansThatBreakThePlanRules) {
  auto node_json = [](std::string_view id, std::string_view parent) {
    return "{\"id\": " + std::string(id) + ", \"parent_id\": " + std::string(parent) +
           ", \"order\": 0, \"title\": \"n\", \"roles\": []}";
  };
  const std::string two = node_json("1", "null") + ", " + node_json("2", "1");
  const std::string circle = node_json("1", "2") + ", " + node_json("2", "1");
  auto snapshot = [](std::string_view nodes) {
    return R"({"snapshots": [{"id": 5, "taken_at": 0, "label": null, "data": {"nodes": [)" + std::string(nodes) +
           R"(], "milestones": [], "people": [], "tiers": [], "respect_weekends": true, "note": ""}}]})";
  };
  const struct {
    std::string json;
    std::string fault;
  } cases[] = {
      {"{\"nodes\": [" + node_json("1", "null") + ", " + node_json("1", "null") + "]}",
       "the id 1 is used more than once"},
      {"{\"nodes\": [" + two + "], \"people\": [{\"id\": 2, \"name\": \"A\", \"roles\": [], \"blocks\": []}]}",
       "the id 2 is used more than once"},
      {"{\"nodes\": [" + circle + "]}", "the parent links of node 1 form a cycle"},
      {"{\"nodes\": [" + node_json("3", "3") + "]}", "the parent links of node 3 form a cycle"},
      {"{\"nodes\": [" + node_json("0", "null") + "]}", "the id 0 is outside 1 to 9007199254740991"},
      {"{\"milestones\": [{\"id\": -1, \"title\": \"M\", \"date\": \"\"}]}",
       "the id -1 is outside 1 to 9007199254740991"},
      {"{\"nodes\": [" + node_json("9007199254740992", "null") + "]}",
       "the id 9007199254740992 is outside 1 to 9007199254740991"},
      {"{\"next_id\": 9007199254740992}", "next_id 9007199254740992 is past the last id 9007199254740991"},
      {snapshot(circle), "snapshot 5: the parent links of node 1 form a cycle"},
      {snapshot(node_json("5", "null")), "snapshot 5: the id 5 is used more than once"},
      {snapshot(node_json("-7", "null")), "snapshot 5: the id -7 is outside 1 to 9007199254740991"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const std::string path = dir.file("plan.json");
    testing::write_file(path, c.json);
    Result<Contents> loaded = PlanFile(path).load();
    EXPECT_FALSE(loaded.ok()) << c.json;
    if (!loaded.ok()) {
      EXPECT_EQ(loaded.error(), path + " is corrupt: " + c.fault) << c.json;
    }
    EXPECT_EQ(testing::read_file(path), c.json);
  }

  // Links to missing nodes, ids repeated only inside snapshots, a lagging
  // next_id and a newer format load as they did.
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  const std::string taken = R"({"schema_version": 3, "next_id": 1, "nodes": [)" + two + ", " + node_json("3", "99") +
                            R"(], "snapshots": [{"id": 4, "taken_at": 0, "label": null, "data": {"nodes": [)" + two +
                            R"(], "milestones": [], "people": [], "tiers": [], "respect_weekends": true, "note": ""}}]})";
  testing::write_file(path, taken);
  Result<Contents> loaded = PlanFile(path).load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded.value().nodes.size(), 3u);
}

// Whatever the program does to a plan, the file it saves loads again.
TEST(PlanFileTest, EveryPlanThisProgramSavesLoadsAgain) {
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  PlanStore store(PlanFile(path), Contents{});
  std::vector<std::function<bool()>> steps = {
      [&] { return store.create_node(std::nullopt, "A").ok(); },
      [&] { return store.create_node(1, "B").ok(); },
      [&] { return store.create_node(2, "C").ok(); },
      [&] { return store.create_milestone("M", "2026-01-05").ok(); },
      [&] { return store.create_person("Ann").ok(); },
      [&] { return store.create_snapshot("before").ok(); },
      [&] { return store.move_node(3, std::nullopt, 0).ok(); },
      [&] { return store.delete_node(2).ok(); },
      [&] { return store.restore_snapshot(6).ok(); },
      [&] { return store.import_plan(store.export_plan().value()).ok(); },
      [&] { return store.create_node(std::nullopt, "D").ok(); },
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_TRUE(steps[i]()) << "step " << i;
    Result<Contents> loaded = PlanFile(path).load();
    ASSERT_TRUE(loaded.ok()) << "after step " << i << ": " << loaded.error();
    EXPECT_EQ(write_contents_pretty(loaded.value()), store.export_plan().value()) << "after step " << i;
  }
}

TEST(PlanFileTest, AFailedSaveIsWrittenByTheNextOne) {
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  PlanStore store(PlanFile(path), Contents{});
  ASSERT_TRUE(store.create_node(std::nullopt, "Saved").ok());
  const std::string before = testing::read_file(path);

  // A directory at a temporary file's path: it cannot be created.
  std::filesystem::create_directory(dir.file(".plan.json.tmp"));
  EXPECT_EQ(store.create_node(std::nullopt, "Unsaved").error(),
            "could not create " + dir.file(".plan.json.tmp") + ": " + os_error_text(testing::kFolderAsFile));
  EXPECT_EQ(testing::read_file(path), before);
  EXPECT_EQ(store.list_nodes().value().size(), 2u);

  std::filesystem::remove(dir.file(".plan.json.tmp"));
  ASSERT_TRUE(store.create_node(std::nullopt, "Third").ok());
  Result<Contents> loaded = PlanFile(path).load();
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded.value().nodes.size(), 3u);
  EXPECT_EQ(loaded.value().nodes[1].title, "Unsaved");
  EXPECT_EQ(loaded.value().next_id, 3);
}

}  // namespace
}  // namespace quorvel
