#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "store/plan_file.h"
#include "store/plan_json.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

constexpr int kNodes = 200;
constexpr int kKills = 40;

// Loads the plan, then saves it over and over until it is killed, telling
// of each save done: "r" once loaded, then "s" per save.
const std::string kSaver = testing::test_bin_dir() + "/" + testing::program_file("save_forever");

TEST(CrashTest, AKilledSaveLeavesACompletePlan) {
  testing::TempDir dir;
  const std::string path = dir.file("plan.json");
  Contents plan;
  for (int i = 1; i <= kNodes; ++i) {
    Node n;
    n.id = i;
    n.order = i - 1;
    n.title = "Node " + std::to_string(i) + " with a longer title";
    plan.nodes.push_back(n);
  }
  // Snapshots make a save write its text in several pieces.
  for (int i = 1; i <= 2; ++i) plan.snapshots.push_back(Snapshot{kNodes + i, i, std::nullopt, plan_data_of(plan)});
  plan.next_id = kNodes + 2;
  ASSERT_TRUE(write_atomic(path, write_contents_pretty(plan)).ok());
  // Kills land anywhere in a save: after 0 to 2 reported saves, then at a
  // random moment within about two saves' time.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(write_atomic(dir.file("probe.json"), write_contents_pretty(plan)).ok());
  const auto save_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(20240105);
  std::uniform_int_distribution<int> saves_before(0, 2);
  std::uniform_int_distribution<long> delay_us(0, 2 * save_us.count() + 1000);
  std::string last_title;
  int changes = 0;
  int kills_after_a_save = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    testing::ChildProcess child(kSaver, {path, std::to_string(kill)});
    ASSERT_EQ(child.read_byte(), 'r') << "the child could not load the plan after kill " << kill;
    const int saves = saves_before(random);
    for (int i = 0; i < saves; ++i) ASSERT_EQ(child.read_byte(), 's') << "after kill " << kill;
    if (saves > 0) ++kills_after_a_save;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    child.kill();
    ASSERT_EQ(child.wait(), testing::kKilledExitCode) << "the child ended by itself";

    Result<Contents> loaded = PlanFile(path).load();
    ASSERT_TRUE(loaded.ok()) << "after kill " << kill << ": " << loaded.error();
    ASSERT_EQ(loaded.value().nodes.size(), static_cast<std::size_t>(kNodes));
    ASSERT_EQ(loaded.value().snapshots.size(), 2u);
    if (loaded.value().nodes[0].title != last_title) ++changes;
    last_title = loaded.value().nodes[0].title;
  }
  EXPECT_GE(changes, kills_after_a_save);
}

}  // namespace
}  // namespace quorvel
