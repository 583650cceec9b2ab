#ifndef QUORVEL_STORE_RECORDS_H_
#define QUORVEL_STORE_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The plan's records. Fields are declared in the order of their JSON keys; the
// records are plain values, so the compiler's copies are the deep copies.
namespace quorvel {

struct Node {
  std::int64_t id = 0;
  std::optional<std::int64_t> parent_id;
  std::int32_t order = 0;
  std::string title;
  std::vector<std::string> roles;
  std::optional<double> guesstimate_days;
  std::optional<std::string> note;
  std::optional<std::string> placed_at;
};

struct Milestone {
  std::int64_t id = 0;
  std::string title;
  std::string date;
};

struct DateRange {
  std::string from;
  std::string to;
};

struct Person {
  std::int64_t id = 0;
  std::string name;
  std::vector<std::string> roles;
  std::vector<DateRange> blocks;
};

struct Tier {
  std::string name;
  std::string short_;  // JSON key "short"; `short` is a C++ keyword
  std::string note;
};

struct PlanData {
  std::vector<Node> nodes;
  std::vector<Milestone> milestones;
  std::vector<Person> people;
  std::vector<Tier> tiers;
  bool respect_weekends = false;
  std::string note;
};

struct Snapshot {
  std::int64_t id = 0;
  std::int64_t taken_at = 0;
  std::optional<std::string> label;
  PlanData data;
};

struct PrintSettings {
  std::string rows = "all";
  std::string layout = "indent";
  std::string density = "normal";
  std::string tier = "code";
  std::string days = "rollup";
  bool page_per_phase = false;
  bool roles = true;
  bool dates = true;
  bool notes = true;
  bool ticks = false;
  bool milestones = true;
  bool plan_note = true;
  std::optional<std::int64_t> part;
  std::optional<std::int64_t> stage;
  std::optional<std::string> who;
};

// The live plan: the data a snapshot captures and a restore puts back, held
// once as the base, and what neither touches.
struct Contents : PlanData {
  std::int64_t next_id = 0;
  std::vector<Snapshot> snapshots;
  bool auto_snapshot_on_restore = true;
  PrintSettings print;
  std::uint32_t schema_version = 1;
};

// The one equality between records: restore asks whether a snapshot already
// holds the live plan. Guesstimates compare as doubles, so 0 == -0 and NaN
// equals nothing.
bool operator==(const PlanData& a, const PlanData& b);

// The six parts of `contents` that a snapshot captures, copied.
PlanData plan_data_of(const Contents& contents);

}  // namespace quorvel

#endif  // QUORVEL_STORE_RECORDS_H_
