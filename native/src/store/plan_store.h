#ifndef QUORVEL_STORE_PLAN_STORE_H_
#define QUORVEL_STORE_PLAN_STORE_H_

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/plan_file.h"
#include "store/plan_text.h"
#include "store/records.h"
#include "store/result.h"

namespace quorvel {

// Milliseconds since 1970-01-01 00:00 UTC by the system clock; 0 before 1970.
std::int64_t system_time_ms();

// The one live plan and every operation on it. Each operation takes the one
// lock for its whole length (the save included), checks its arguments in a
// fixed order (the first failure answers and changes nothing), changes the
// plan, saves it exactly once, and answers a copy. A failed save answers the
// save's text and keeps the change in memory; the next save writes it.
// An exception inside an operation poisons the store: that operation and
// every later one answer "store lock was poisoned by an earlier panic".
// Safe to call from any thread.
class PlanStore {
 public:
  using Clock = std::function<std::int64_t()>;

  // `contents` is what `file`'s load answered; `clock` stamps snapshots.
  PlanStore(PlanFile file, Contents contents, Clock clock = system_time_ms);

  PlanStore(const PlanStore&) = delete;
  PlanStore& operator=(const PlanStore&) = delete;

  // Nodes.
  Result<std::vector<Node>> list_nodes();
  Result<Node> create_node(std::optional<std::int64_t> parent_id, std::string title);
  Result<Node> update_node(std::int64_t id, std::string title, std::vector<std::string> roles,
                           std::optional<double> guesstimate_days, std::optional<std::string> note,
                           std::optional<std::string> placed_at);
  // Both answer every remaining node, in list order.
  Result<std::vector<Node>> delete_node(std::int64_t id);
  Result<std::vector<Node>> move_node(std::int64_t id, std::optional<std::int64_t> parent_id,
                                      std::uint64_t index);

  // Milestones.
  Result<std::vector<Milestone>> list_milestones();
  Result<Milestone> create_milestone(std::string title, std::string date);
  Result<Milestone> update_milestone(std::int64_t id, std::string title, std::string date);
  Status delete_milestone(std::int64_t id);

  // People.
  Result<std::vector<Person>> list_people();
  Result<Person> create_person(std::string name);
  Result<Person> update_person(std::int64_t id, std::string name, std::vector<std::string> roles,
                               std::vector<DateRange> blocks);
  Status delete_person(std::int64_t id);

  // Tiers.
  Result<std::vector<Tier>> list_tiers();
  Result<std::vector<Tier>> set_tiers(std::vector<Tier> tiers);

  // Snapshots.
  Result<std::vector<Snapshot>> list_snapshots();
  // The same list as its compact JSON, each snapshot's text kept from call
  // to call.
  Result<std::string> list_snapshots_json();
  Result<Snapshot> create_snapshot(std::optional<std::string> label);
  Result<Snapshot> rename_snapshot(std::int64_t id, std::optional<std::string> label);
  Status delete_snapshot(std::int64_t id);
  Status restore_snapshot(std::int64_t id);

  // Settings.
  Result<std::string> get_plan_note();
  Result<std::string> set_plan_note(std::string note);
  Result<PrintSettings> get_print_settings();
  Result<PrintSettings> set_print_settings(PrintSettings settings);
  Result<bool> get_respect_weekends();
  Result<bool> set_respect_weekends(bool value);
  Result<bool> get_auto_snapshot_on_restore();
  Result<bool> enable_auto_snapshot_on_restore();

  // The whole plan as the plan file's text: exactly what a save would write now.
  Result<std::string> export_plan();
  // Replaces the whole plan, snapshots included, with a plan file's text.
  // The replaced plan is first kept beside the plan file (PlanFile's
  // save_before_import). Refuses texts of a newer format, and texts whose
  // ids lie outside 1 to 2^53 - 1 or repeat, or whose parent links form a
  // cycle, in the plan or in any snapshot's data.
  Status import_plan(std::string_view json);

 private:
  // Runs `op` under the lock; answers the poisoned-lock text instead when an
  // earlier operation threw, or when this one does.
  template <typename Op>
  auto locked(Op op) -> decltype(op());

  // The id for a new record, never one already in the plan; none when the
  // ids are used up, and then nothing has changed.
  std::optional<std::int64_t> take_id();
  Status save();
  // Saves, then answers a copy of `answer`, or the save's text.
  template <typename T>
  Result<T> saved(const T& answer);

  std::mutex mutex_;
  bool poisoned_ = false;           // guarded by mutex_
  PlanFile file_;                   // guarded by mutex_
  Contents contents_;               // guarded by mutex_
  PlanText text_;                   // guarded by mutex_
  SnapshotListJson snapshots_json_;  // guarded by mutex_
  std::int64_t largest_id_ = 0;     // guarded by mutex_; the largest id in the plan at load or import
  Clock clock_;
};

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_STORE_H_
