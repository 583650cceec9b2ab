// The plan's JSON forms at scale against RapidJSON on the same bytes: a plan of
// 10,000 nodes five levels deep with 20 snapshots of it (about 210,000 nodes).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "store/plan_json.h"

namespace quorvel {
namespace {

Contents large_plan(int snapshots) {
  Contents c;
  const int level_sizes[] = {10, 40, 200, 1250, 8500};
  const char* roles[] = {"dev", "qa", "design", "ops", "pm"};
  std::int64_t id = 0;
  std::int64_t level_start = 0;  // id of the first node of the previous level, minus one
  for (int level = 0; level < 5; ++level) {
    const std::int64_t first = id + 1;
    for (int i = 0; i < level_sizes[level]; ++i) {
      Node n;
      n.id = ++id;
      if (level > 0) n.parent_id = level_start + 1 + i % level_sizes[level - 1];
      n.order = i / (level > 0 ? level_sizes[level - 1] : 1);
      n.title = "Work item " + std::to_string(n.id) + " \xe2\x80\x93 build the thing";
      n.roles = {roles[i % 5]};
      if (i % 3 == 0) n.roles.push_back(roles[(i + 2) % 5]);
      if (level == 4 || i % 4 == 0) n.guesstimate_days = 0.5 * (1 + i % 9);
      if (i % 5 == 0) n.note = "Check with **ops** first.\n\n- step one\n- step \"two\"";
      if (i % 2 == 0) n.placed_at = "2024-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
      c.nodes.push_back(std::move(n));
    }
    level_start = first - 1;
  }
  for (int i = 0; i < 12; ++i) {
    c.milestones.push_back(Milestone{++id, "Milestone " + std::to_string(i), "2024-05-01"});
  }
  for (int i = 0; i < 8; ++i) {
    c.people.push_back(Person{++id, "Person " + std::to_string(i), {roles[i % 5]},
                              {DateRange{"2024-02-01", "2024-02-09"}}});
  }
  c.tiers = {Tier{"Epic", "E", ""}, Tier{"Feature", "F", ""}, Tier{"Story", "S", ""},
             Tier{"Task", "T", ""}, Tier{"Step", "", "smallest"}};
  c.note = "# Plan\n\nThe whole thing.";
  for (int i = 0; i < snapshots; ++i) {
    c.snapshots.push_back(Snapshot{++id, 1700000000000 + i, "snapshot " + std::to_string(i), plan_data_of(c)});
  }
  c.next_id = id;
  return c;
}

const Contents& plan() {
  static const Contents c = large_plan(20);
  return c;
}

const std::string& pretty_text() {
  static const std::string text = write_contents_pretty(plan());
  return text;
}

const rapidjson::Document& rapid_document() {
  static const rapidjson::Document d = [] {
    rapidjson::Document doc;
    doc.Parse(pretty_text().data(), pretty_text().size());
    return doc;
  }();
  return d;
}

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pretty_text().size()));
  state.counters["MB"] = static_cast<double>(pretty_text().size()) / 1e6;
}

void BM_OurPrettyWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(write_contents_pretty(plan()));
  set_bytes(state);
}

void BM_OurCompactWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(to_compact_json(plan()));
  set_bytes(state);
}

void BM_OurPlanRead(benchmark::State& state) {
  for (auto _ : state) {
    Result<Contents> r = read_plan_bytes(pretty_text());
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state);
}

void BM_OurValueParse(benchmark::State& state) {
  // The argument parser has a depth limit, not a size limit; this is its worst case.
  for (auto _ : state) benchmark::DoNotOptimize(parse_json_value(pretty_text()));
  set_bytes(state);
}

void BM_RapidJsonParse(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(pretty_text().data(), pretty_text().size());
    if (d.HasParseError()) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(d);
  }
  set_bytes(state);
}

void BM_RapidJsonWrite(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    rapid_document().Accept(writer);
    std::string out(buffer.GetString(), buffer.GetSize());
    benchmark::DoNotOptimize(out);
  }
  set_bytes(state);
}

void BM_RapidJsonPrettyWrite(benchmark::State& state) {
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    rapid_document().Accept(writer);
    std::string out(buffer.GetString(), buffer.GetSize());
    benchmark::DoNotOptimize(out);
  }
  set_bytes(state);
}

// Reading stays linear in the size of the file: 20, 40 and 80 snapshots.
void BM_OurPlanReadScaling(benchmark::State& state) {
  const std::string text = write_contents_pretty(large_plan(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    Result<Contents> r = read_plan_bytes(text);
    if (!r.ok()) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

BENCHMARK(BM_OurPrettyWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurCompactWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurPlanRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurValueParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonPrettyWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurPlanReadScaling)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
