// Requests per second through the command runner's line loop, with the real
// dispatcher and a plan file on disk, for the page's refresh: nine reads after
// one change, on a plan of 1,000 nodes and 20 snapshots.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "lib/command_context.h"
#include "lib/commands.h"
#include "lib/runner.h"
#include "store/plan_file.h"
#include "store/plan_store.h"

namespace quorvel {
namespace {

constexpr int kNodes = 1000;
constexpr int kSnapshots = 20;

// Ten phases of ten groups of nine tasks, as a page would build them.
Contents big_plan() {
  Contents c;
  std::int64_t id = 0;
  for (int phase = 0; phase < 10; ++phase) {
    Node p{++id, std::nullopt, phase, "Phase " + std::to_string(phase), {}, std::nullopt, "## Goal", std::nullopt};
    c.nodes.push_back(p);
    for (int group = 0; group < 10; ++group) {
      Node g{++id, p.id, group, "Group " + std::to_string(group), {"lead"}, std::nullopt, std::nullopt, std::nullopt};
      c.nodes.push_back(g);
      for (int task = 0; task < 9 && static_cast<int>(c.nodes.size()) < kNodes; ++task) {
        c.nodes.push_back(Node{++id, g.id, task, "Task " + std::to_string(task) + " of the work", {"dev", "qa"},
                               0.5 + task, std::nullopt, "2026-03-0" + std::to_string(1 + task % 9)});
      }
    }
  }
  while (static_cast<int>(c.nodes.size()) < kNodes) {
    c.nodes.push_back(Node{++id, 1, 99, "Extra", {}, 1.0, std::nullopt, std::nullopt});
  }
  for (int m = 0; m < 5; ++m) c.milestones.push_back(Milestone{++id, "M" + std::to_string(m), "2026-06-0" + std::to_string(m + 1)});
  for (int p = 0; p < 8; ++p) {
    c.people.push_back(Person{++id, "Person " + std::to_string(p), {"dev"}, {DateRange{"2026-04-01", "2026-04-05"}}});
  }
  c.tiers = {Tier{"Phase", "P", ""}, Tier{"Group", "G", ""}, Tier{"Task", "T", ""}};
  c.note = "# Plan\n\nA plan of a thousand nodes.";
  for (int s = 0; s < kSnapshots; ++s) {
    c.snapshots.push_back(Snapshot{++id, 1767225600000 + s, "v" + std::to_string(s), plan_data_of(c)});
  }
  c.next_id = id;
  return c;
}

std::string requests(int rounds) {
  static const char* const kReads[] = {
      "list_nodes", "list_milestones", "list_people", "list_snapshots", "list_tiers", "get_respect_weekends",
      "get_plan_note", "get_auto_snapshot_on_restore", "get_print_settings"};
  std::string text;
  for (int r = 0; r < rounds; ++r) {
    text += R"({"cmd":"update_node","args":{"id":500,"title":"Renamed )" + std::to_string(r) +
            R"(","roles":["dev"],"guesstimateDays":2.5,"note":null,"placedAt":"2026-03-02"}})" "\n";
    for (const char* read : kReads) text += std::string(R"({"cmd":")") + read + R"(","args":{}})" "\n";
  }
  return text;
}

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void run_mix(benchmark::State& state, bool with_change) {
  std::string dir = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  PlanFile file(dir + "/plan.json");
  PlanStore store(std::move(file), big_plan());
  const Application app = quorvel_application();
  const CommandContext context{&store, &app, nullptr};
  const CallCommand call = [&](std::string_view name, const Payload& args) {
    if (auto answer = invoke_handler(name, args, context)) return *std::move(answer);
    return Answer::failure(command_not_found(name));
  };

  std::string text = requests(1);
  if (!with_change) text = text.substr(text.find('\n') + 1);
  const int per_round = with_change ? 10 : 9;
  NullBuffer null;
  std::ostream out(&null);
  for (auto _ : state) {
    std::istringstream in(text);
    serve_requests(in, out, call);
  }
  // Reported as items_per_second: requests per second.
  state.SetItemsProcessed(state.iterations() * per_round);
  std::filesystem::remove_all(dir);
}

// One round: update_node (a save of the whole plan file), then the nine reads.
void BM_RunnerRefreshMix(benchmark::State& state) { run_mix(state, true); }
// The nine reads alone, to show what the change's save costs.
void BM_RunnerNineReads(benchmark::State& state) { run_mix(state, false); }

// Wall-clock rates: a save waits for the disk, not the processor.
BENCHMARK(BM_RunnerRefreshMix)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerNineReads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
