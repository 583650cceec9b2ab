#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "store/plan_file.h"
#include "store/plan_json.h"
#include "store/plan_store.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

constexpr int kNodes = 200;
constexpr int kKills = 40;

// Runs in the child: saves the plan over and over until it is killed,
// telling the parent of each save done.
[[noreturn]] void save_forever(const std::string& path, int report_fd) {
  PlanFile file(path);
  Result<Contents> loaded = file.load();
  if (!loaded.ok()) ::_exit(2);
  PlanStore store(std::move(file), std::move(loaded.value()));
  (void)!::write(report_fd, "r", 1);
  for (std::uint64_t k = 0;; ++k) {
    const std::string title = "pid " + std::to_string(::getpid()) + " save " + std::to_string(k);
    if (!store.update_node(1, title, {"dev"}, 1.5, std::nullopt, std::nullopt).ok()) ::_exit(3);
    (void)!::write(report_fd, "s", 1);
  }
}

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
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      save_forever(path, ready[1]);
    }
    ::close(ready[1]);
    const int saves = saves_before(random);
    for (int i = 0; i <= saves; ++i) {
      char byte = 0;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not load the plan after kill " << kill;
    }
    if (saves > 0) ++kills_after_a_save;
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);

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
