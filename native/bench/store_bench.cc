// The cost of a store change with its save, against the physical floor of
// writing and flushing the same bytes once, and of a restore at scale.
// Files go to $QUORVEL_BENCH_DIR, else the current directory; the plan has
// $QUORVEL_BENCH_NODES nodes, else 10,000.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "store/plan_file.h"
#include "store/plan_json.h"
#include "store/plan_store.h"

namespace quorvel {
namespace {

const int kNodes = [] {
  const char* nodes = std::getenv("QUORVEL_BENCH_NODES");
  return nodes ? std::atoi(nodes) : 10000;
}();

std::string bench_dir() {
  const char* base = std::getenv("QUORVEL_BENCH_DIR");
  std::string pattern = std::string(base ? base : ".") + "/store-bench-XXXXXX";
  return ::mkdtemp(pattern.data());
}

// Phases of 40 tasks of about 24 steps each (10 for 10,000 nodes), with
// roles, estimates and some notes, the way a large plan looks.
Contents big_plan(int snapshots) {
  Contents c;
  c.tiers = {{"Phase", "P", ""}, {"Task", "T", ""}, {"Step", "S", ""}};
  std::int64_t id = 0;
  auto add = [&](std::optional<std::int64_t> parent, std::int32_t order, const std::string& title) {
    Node n;
    n.id = ++id;
    n.parent_id = parent;
    n.order = order;
    n.title = title;
    n.roles = {"dev", id % 3 == 0 ? "qa" : "design"};
    n.guesstimate_days = 0.5 * static_cast<double>(id % 9);
    if (id % 4 == 0) n.note = "Check with the team before starting; see the shared folder.";
    if (id % 5 == 0) n.placed_at = "2025-03-14";
    c.nodes.push_back(std::move(n));
    return id;
  };
  for (int p = 0; id < kNodes; ++p) {
    const std::int64_t phase = add(std::nullopt, p, "Phase " + std::to_string(p));
    for (int t = 0; t < 40 && id < kNodes; ++t) {
      const std::int64_t task = add(phase, t, "Task " + std::to_string(t) + " of phase " + std::to_string(p));
      for (int s = 0; s < 24 && id < kNodes; ++s) add(task, s, "Step " + std::to_string(s) + " of the task");
    }
  }
  c.people = {{++id, "Ann", {"dev"}, {{"2025-01-01", "2025-01-10"}}}, {++id, "Bo", {"qa"}, {}}};
  c.milestones = {{++id, "Launch", "2025-06-01"}};
  c.note = "The plan for the year.";
  for (int s = 0; s < snapshots; ++s) {
    c.snapshots.push_back(Snapshot{++id, 1700000000000 + s, "v" + std::to_string(s), plan_data_of(c)});
    c.nodes[static_cast<std::size_t>(s)].title += " (edited)";  // every snapshot differs
  }
  c.next_id = id;
  return c;
}

// Takes every write and keeps nothing: what a store operation costs in
// memory, the pretty text of the save included.
class DiscardingDisk final : public Disk {
 public:
  std::optional<WriteFailure> write_file(const std::string&, std::span<const std::string_view> pieces) override {
    benchmark::DoNotOptimize(pieces.data());
    return std::nullopt;
  }
  Status rename(const std::string&, const std::string&) override { return Status(); }
  Status rename_new(const std::string&, const std::string&) override { return Status(); }
  void sync_dir(const std::string&) override {}
  void remove(const std::string&) override {}
  void sleep_ms(int) override {}
  Result<std::optional<std::string>> read_file(const std::string&, std::uint64_t) override {
    return Result<std::optional<std::string>>(std::nullopt);
  }
  Status create_dirs(const std::string&) override { return Status(); }
  Result<std::vector<std::string>> list_dir(const std::string&) override { return std::vector<std::string>(); }
};

DiscardingDisk discarding_disk;

struct Bench {
  std::string dir = bench_dir();
  std::unique_ptr<PlanStore> store;
  std::size_t bytes = 0;

  Bench(Contents c, bool on_disk) {
    bytes = write_contents_pretty(c).size();
    store = std::make_unique<PlanStore>(PlanFile(dir + "/plan.json", on_disk ? real_disk() : discarding_disk),
                                        std::move(c));
    // The first save after a load writes every snapshot's text, which the
    // store then keeps; each case times the saves after it, as an edit in a
    // session does (BM_FirstUpdateAfterLoad times that first one). Untimed,
    // it would be most of the one iteration a large plan's case runs.
    if (!store->export_plan().ok()) std::abort();
  }
  explicit Bench(int snapshots, bool on_disk = true) : Bench(big_plan(snapshots), on_disk) {}
  ~Bench() { std::filesystem::remove_all(dir); }
};

void report(benchmark::State& state, const Bench& bench) {
  state.counters["file_MB"] = static_cast<double>(bench.bytes) / 1e6;
}

// The floor: the same bytes written once to a file and flushed.
void BM_WriteAndFlushFloor(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  const std::string text = bench.store->export_plan().value();
  const std::string path = bench.dir + "/floor.json";
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::string_view rest = text;
    while (!rest.empty()) rest.remove_prefix(static_cast<std::size_t>(::write(fd, rest.data(), rest.size())));
    ::fsync(fd);
    ::close(fd);
  }
  report(state, bench);
}
BENCHMARK(BM_WriteAndFlushFloor)->ArgName("snapshots")->Arg(20)->Arg(51)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a save costs before the disk: writing the pretty text.
void BM_PrettyText(benchmark::State& state) {
  Contents c = big_plan(20);
  for (auto _ : state) benchmark::DoNotOptimize(write_contents_pretty(c));
}
BENCHMARK(BM_PrettyText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateNode(benchmark::State& state) {
  Bench bench(20, state.range(0) != 0);
  for (auto _ : state) {
    if (!bench.store->create_node(2, "New step").ok()) state.SkipWithError("create_node failed");
  }
  report(state, bench);
}
BENCHMARK(BM_CreateNode)->ArgName("on_disk")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateNode(benchmark::State& state) {
  Bench bench(20, state.range(0) != 0);
  int i = 0;
  for (auto _ : state) {
    Result<Node> updated = bench.store->update_node(kNodes / 2, "Renamed " + std::to_string(++i), {"dev"}, 2.5,
                                                    "a note", "2025-04-01");
    if (!updated.ok()) state.SkipWithError("update_node failed");
  }
  report(state, bench);
}
BENCHMARK(BM_UpdateNode)->ArgName("on_disk")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first change after a load, in memory: the save writes the text of
// every snapshot as well as of the live plan.
void BM_FirstUpdateAfterLoad(benchmark::State& state) {
  const Contents plan = big_plan(20);
  const std::string dir = bench_dir();
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<PlanStore>(PlanFile(dir + "/plan.json", discarding_disk), plan);
    state.ResumeTiming();
    if (!store->update_node(kNodes / 2, "Renamed", {"dev"}, 2.5, "a note", "2025-04-01").ok()) {
      state.SkipWithError("update_node failed");
    }
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstUpdateAfterLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveNode(benchmark::State& state) {
  Bench bench(20, state.range(0) != 0);
  std::uint64_t index = 0;
  for (auto _ : state) {
    // A task, with its steps, back and forth among the first phase's tasks.
    if (!bench.store->move_node(3, 1, index++ % 40).ok()) state.SkipWithError("move_node failed");
  }
  report(state, bench);
}
BENCHMARK(BM_MoveNode)->ArgName("on_disk")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Restores between two of 50 snapshots: each restore compares the live plan
// with all 50 and finds it held, so no automatic snapshot grows the file.
void BM_RestoreSnapshot(benchmark::State& state) {
  Contents c = big_plan(50);
  const std::int64_t first = c.snapshots.front().id;
  const std::int64_t last = c.snapshots.back().id;
  Bench bench(std::move(c), state.range(0) != 0);
  bool flip = false;
  for (auto _ : state) {
    if (!bench.store->restore_snapshot((flip = !flip) ? first : last).ok()) state.SkipWithError("restore failed");
  }
  state.counters["snapshots"] = static_cast<double>(bench.store->list_snapshots().value().size());
  report(state, bench);
}
BENCHMARK(BM_RestoreSnapshot)->ArgName("on_disk")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A chain: each node the only child of the one before, so the deepest node
// lies `length` - 1 links below the top.
Contents chain_plan(std::int64_t length, bool tiers) {
  Contents c;
  if (tiers) c.tiers = {{"Phase", "P", ""}, {"Task", "T", ""}, {"Step", "S", ""}};
  c.nodes.reserve(static_cast<std::size_t>(length) + 2);
  for (std::int64_t id = 1; id <= length; ++id) {
    Node n;
    n.id = id;
    if (id > 1) n.parent_id = id - 1;
    n.title = "Link " + std::to_string(id);
    c.nodes.push_back(std::move(n));
  }
  c.next_id = length;
  return c;
}

// Below the deepest node of a long chain. With tiers the create is refused
// after as many links as there are tiers; without, it is made and saved.
void BM_ChainCreateBelowDeepest(benchmark::State& state) {
  const std::int64_t length = state.range(0);
  const bool tiers = state.range(1) != 0;
  Bench bench(chain_plan(length, tiers), false);
  for (auto _ : state) {
    const bool made = bench.store->create_node(length, "Leaf").ok();
    if (made == tiers) state.SkipWithError(tiers ? "the tiers should refuse it" : "create_node failed");
  }
  report(state, bench);
}
BENCHMARK(BM_ChainCreateBelowDeepest)
    ->ArgNames({"chain", "tiers"})
    ->Args({40000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A node made at the top, moved below the deepest node and deleted there:
// three changes, each saved (in memory).
void BM_ChainMoveAndDeleteBelowDeepest(benchmark::State& state) {
  const std::int64_t length = state.range(0);
  Bench bench(chain_plan(length, true), false);
  for (auto _ : state) {
    Result<Node> made = bench.store->create_node(std::nullopt, "Loose");
    if (!made.ok() || !bench.store->move_node(made.value().id, length, 0).ok() ||
        !bench.store->delete_node(made.value().id).ok()) {
      state.SkipWithError("create, move or delete failed");
    }
  }
  report(state, bench);
}
BENCHMARK(BM_ChainMoveAndDeleteBelowDeepest)
    ->ArgName("chain")
    ->Arg(40000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
