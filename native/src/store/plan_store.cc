#include "store/plan_store.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <unordered_set>
#include <utility>

#include "store/node_tree.h"
#include "store/plan_json.h"
#include "store/plan_rules.h"
#include "store/text.h"

namespace quorvel {
namespace {

// Shown to the user word for word; each template is spelled here only.
constexpr const char kPoisoned[] = "store lock was poisoned by an earlier panic";

std::string no_such(std::string_view kind, std::int64_t id) {
  return "no " + std::string(kind) + " with id " + std::to_string(id);
}

std::string must_not_be_empty(std::string_view field) { return std::string(field) + " must not be empty"; }

std::string not_a_plan(std::string_view reason) { return "not a valid plan file: " + std::string(reason); }

std::string no_id_left() {
  return "no id is left to hand out: ids end at " + std::to_string(kLargestId);
}

template <typename T>
T* find_by_id(std::vector<T>& list, std::int64_t id) {
  for (T& item : list) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

template <typename T>
bool erase_first(std::vector<T>& list, std::int64_t id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const T& item) { return item.id == id; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Byte strings compared as unsigned bytes, the shorter first on a tie.
bool bytes_after(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Every id in the plan, those inside snapshots included: a restore brings
// those back, so none of them may be handed out again.
std::int64_t largest_id_in(const Contents& c) {
  std::int64_t largest = std::numeric_limits<std::int64_t>::min();
  auto visit = [&](std::int64_t id) { largest = std::max(largest, id); };
  for_each_id(c, visit);
  for (const Snapshot& s : c.snapshots) {
    visit(s.id);
    for_each_id(s.data, visit);
  }
  return largest;
}

}  // namespace

std::int64_t system_time_ms() {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return duration_cast<milliseconds>(since_epoch).count();
}

PlanStore::PlanStore(PlanFile file, Contents contents, Clock clock)
    : file_(std::move(file)), contents_(std::move(contents)), clock_(std::move(clock)) {
  largest_id_ = largest_id_in(contents_);
}

template <typename Op>
auto PlanStore::locked(Op op) -> decltype(op()) {
  using Answer = decltype(op());
  std::lock_guard<std::mutex> lock(mutex_);
  if (poisoned_) return Answer::error(kPoisoned);
  try {
    return op();
  } catch (...) {
    // The plan may be half changed; nothing may read or save it any more.
    poisoned_ = true;
    return Answer::error(kPoisoned);
  }
}

std::optional<std::int64_t> PlanStore::take_id() {
  // Ids are positive even after a hand-edited negative next_id.
  const std::int64_t last = std::max({contents_.next_id, largest_id_, std::int64_t{0}});
  if (last >= kLargestId) return std::nullopt;
  contents_.next_id = last + 1;
  largest_id_ = last + 1;
  return last + 1;
}

Status PlanStore::save() { return file_.save_text(text_.pieces(contents_)); }

template <typename T>
Result<T> PlanStore::saved(const T& answer) {
  if (Status status = save(); !status.ok()) return Result<T>::from(status);
  return answer;
}

// Nodes.

Result<std::vector<Node>> PlanStore::list_nodes() {
  return locked([&]() -> Result<std::vector<Node>> { return contents_.nodes; });
}

Result<Node> PlanStore::create_node(std::optional<std::int64_t> parent_id, std::string title) {
  return locked([&]() -> Result<Node> {
    std::string clean = trimmed(title);
    if (clean.empty()) return Result<Node>::error(must_not_be_empty("title"));
    std::vector<Node>& nodes = contents_.nodes;
    if (parent_id) {
      std::optional<std::size_t> parent = find_node(nodes, *parent_id);
      if (!parent) return Result<Node>::error(no_such("node", *parent_id));
      const std::vector<Tier>& tiers = contents_.tiers;
      // The new node's depth is the parent's + 1; it must stay below tiers.size().
      if (!tiers.empty() && depth_of(nodes, *parent, tiers.size() - 1) >= tiers.size() - 1) {
        return Result<Node>::error("cannot create a node deeper than the last configured tier (" +
                                   tiers.back().name + ")");
      }
    }
    std::optional<std::int64_t> id = take_id();
    if (!id) return Result<Node>::error(no_id_left());
    Node node;
    node.id = *id;
    node.parent_id = parent_id;
    node.order = static_cast<std::int32_t>(
        std::count_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.parent_id == parent_id; }));
    node.title = std::move(clean);
    nodes.push_back(node);
    return saved(node);
  });
}

Result<Node> PlanStore::update_node(std::int64_t id, std::string title, std::vector<std::string> roles,
                                    std::optional<double> guesstimate_days, std::optional<std::string> note,
                                    std::optional<std::string> placed_at) {
  return locked([&]() -> Result<Node> {
    Node* node = find_by_id(contents_.nodes, id);
    if (node == nullptr) return Result<Node>::error(no_such("node", id));
    std::string clean = trimmed(title);
    if (clean.empty()) return Result<Node>::error(must_not_be_empty("title"));
    node->title = std::move(clean);
    node->roles = std::move(roles);
    node->guesstimate_days = guesstimate_days;
    node->note = std::move(note);
    node->placed_at = std::move(placed_at);
    return saved(*node);
  });
}

Result<std::vector<Node>> PlanStore::delete_node(std::int64_t id) {
  return locked([&]() -> Result<std::vector<Node>> {
    std::vector<Node>& nodes = contents_.nodes;
    std::optional<std::size_t> position = find_node(nodes, id);
    if (!position) return Result<std::vector<Node>>::error(no_such("node", id));
    const std::optional<std::int64_t> parent = nodes[*position].parent_id;
    std::vector<std::int64_t> below = descendants_of(nodes, id);
    std::unordered_set<std::int64_t> doomed(below.begin(), below.end());
    doomed.insert(id);
    std::erase_if(nodes, [&](const Node& n) { return doomed.count(n.id) != 0; });
    reindex_children(nodes, parent);
    return saved(nodes);
  });
}

Result<std::vector<Node>> PlanStore::move_node(std::int64_t id, std::optional<std::int64_t> parent_id,
                                               std::uint64_t index) {
  return locked([&]() -> Result<std::vector<Node>> {
    using Answer = Result<std::vector<Node>>;
    std::vector<Node>& nodes = contents_.nodes;
    std::optional<std::size_t> position = find_node(nodes, id);
    if (!position) return Answer::error(no_such("node", id));
    if (parent_id) {
      if (!find_node(nodes, *parent_id)) return Answer::error(no_such("node", *parent_id));
      if (*parent_id == id) return Answer::error("cannot move a node into its own subtree");
      std::vector<std::int64_t> below = descendants_of(nodes, id);
      if (std::find(below.begin(), below.end(), *parent_id) != below.end()) {
        return Answer::error("cannot move a node into its own subtree");
      }
    }
    const std::optional<std::int64_t> old_parent = nodes[*position].parent_id;
    nodes[*position].parent_id = parent_id;
    std::vector<std::size_t> siblings = children_of(nodes, parent_id);
    std::erase(siblings, *position);
    std::stable_sort(siblings.begin(), siblings.end(),
                     [&](std::size_t a, std::size_t b) { return nodes[a].order < nodes[b].order; });
    const std::size_t at = static_cast<std::size_t>(std::min<std::uint64_t>(index, siblings.size()));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), *position);
    for (std::size_t k = 0; k < siblings.size(); ++k) nodes[siblings[k]].order = static_cast<std::int32_t>(k);
    if (old_parent != parent_id) reindex_children(nodes, old_parent);
    return saved(nodes);
  });
}

// Milestones.

Result<std::vector<Milestone>> PlanStore::list_milestones() {
  return locked([&]() -> Result<std::vector<Milestone>> { return contents_.milestones; });
}

Result<Milestone> PlanStore::create_milestone(std::string title, std::string date) {
  return locked([&]() -> Result<Milestone> {
    std::string clean = trimmed(title);
    if (clean.empty()) return Result<Milestone>::error(must_not_be_empty("title"));
    std::optional<std::int64_t> id = take_id();
    if (!id) return Result<Milestone>::error(no_id_left());
    Milestone milestone{*id, std::move(clean), std::move(date)};
    contents_.milestones.push_back(milestone);
    return saved(milestone);
  });
}

Result<Milestone> PlanStore::update_milestone(std::int64_t id, std::string title, std::string date) {
  return locked([&]() -> Result<Milestone> {
    Milestone* milestone = find_by_id(contents_.milestones, id);
    if (milestone == nullptr) return Result<Milestone>::error(no_such("milestone", id));
    std::string clean = trimmed(title);
    if (clean.empty()) return Result<Milestone>::error(must_not_be_empty("title"));
    milestone->title = std::move(clean);
    milestone->date = std::move(date);
    return saved(*milestone);
  });
}

Status PlanStore::delete_milestone(std::int64_t id) {
  return locked([&]() -> Status {
    if (!erase_first(contents_.milestones, id)) return Status::error(no_such("milestone", id));
    return save();
  });
}

// People.

Result<std::vector<Person>> PlanStore::list_people() {
  return locked([&]() -> Result<std::vector<Person>> { return contents_.people; });
}

Result<Person> PlanStore::create_person(std::string name) {
  return locked([&]() -> Result<Person> {
    std::string clean = trimmed(name);
    if (clean.empty()) return Result<Person>::error(must_not_be_empty("name"));
    std::optional<std::int64_t> id = take_id();
    if (!id) return Result<Person>::error(no_id_left());
    Person person{*id, std::move(clean), {}, {}};
    contents_.people.push_back(person);
    return saved(person);
  });
}

Result<Person> PlanStore::update_person(std::int64_t id, std::string name, std::vector<std::string> roles,
                                        std::vector<DateRange> blocks) {
  return locked([&]() -> Result<Person> {
    Person* person = find_by_id(contents_.people, id);
    if (person == nullptr) return Result<Person>::error(no_such("person", id));
    std::string clean = trimmed(name);
    if (clean.empty()) return Result<Person>::error(must_not_be_empty("name"));
    for (const DateRange& block : blocks) {
      if (bytes_after(block.from, block.to)) {
        return Result<Person>::error("block end (" + block.to + ") must not be before its start (" + block.from +
                                     ")");
      }
    }
    person->name = std::move(clean);
    person->roles = std::move(roles);
    person->blocks = std::move(blocks);
    return saved(*person);
  });
}

Status PlanStore::delete_person(std::int64_t id) {
  return locked([&]() -> Status {
    if (!erase_first(contents_.people, id)) return Status::error(no_such("person", id));
    return save();
  });
}

// Tiers.

Result<std::vector<Tier>> PlanStore::list_tiers() {
  return locked([&]() -> Result<std::vector<Tier>> { return contents_.tiers; });
}

Result<std::vector<Tier>> PlanStore::set_tiers(std::vector<Tier> tiers) {
  return locked([&]() -> Result<std::vector<Tier>> {
    using Answer = Result<std::vector<Tier>>;
    std::vector<Tier> clean;
    clean.reserve(tiers.size());
    for (const Tier& tier : tiers) {
      std::string name = trimmed(tier.name);
      if (name.empty()) return Answer::error("a tier name must not be empty");
      for (const Tier& earlier : clean) {
        if (earlier.name == name) return Answer::error("duplicate tier name: " + name);
      }
      clean.push_back(Tier{std::move(name), trimmed(tier.short_), trimmed(tier.note)});
    }
    contents_.tiers = clean;
    return saved(clean);
  });
}

// Snapshots.

Result<std::vector<Snapshot>> PlanStore::list_snapshots() {
  return locked([&]() -> Result<std::vector<Snapshot>> { return contents_.snapshots; });
}

Result<std::string> PlanStore::list_snapshots_json() {
  return locked([&]() -> Result<std::string> { return snapshots_json_.of(contents_.snapshots); });
}

Result<Snapshot> PlanStore::create_snapshot(std::optional<std::string> label) {
  return locked([&]() -> Result<Snapshot> {
    std::optional<std::int64_t> id = take_id();
    if (!id) return Result<Snapshot>::error(no_id_left());
    contents_.snapshots.push_back(Snapshot{*id, clock_(), std::move(label), plan_data_of(contents_)});
    return saved(contents_.snapshots.back());
  });
}

Result<Snapshot> PlanStore::rename_snapshot(std::int64_t id, std::optional<std::string> label) {
  return locked([&]() -> Result<Snapshot> {
    Snapshot* snapshot = find_by_id(contents_.snapshots, id);
    if (snapshot == nullptr) return Result<Snapshot>::error(no_such("snapshot", id));
    snapshot->label = std::move(label);
    return saved(*snapshot);
  });
}

Status PlanStore::delete_snapshot(std::int64_t id) {
  return locked([&]() -> Status {
    if (!erase_first(contents_.snapshots, id)) return Status::error(no_such("snapshot", id));
    return save();
  });
}

Status PlanStore::restore_snapshot(std::int64_t id) {
  return locked([&]() -> Status {
    Snapshot* target = find_by_id(contents_.snapshots, id);
    if (target == nullptr) return Status::error(no_such("snapshot", id));
    // The one copy a restore needs: the snapshot keeps its data. The live
    // data is compared in place and moved whole into the automatic snapshot.
    PlanData restored = target->data;
    PlanData& live = contents_;
    const bool kept = std::any_of(contents_.snapshots.begin(), contents_.snapshots.end(),
                                  [&](const Snapshot& s) { return s.data == live; });
    if (contents_.auto_snapshot_on_restore && !kept) {
      std::optional<std::int64_t> auto_id = take_id();
      if (!auto_id) return Status::error(no_id_left());
      contents_.snapshots.push_back(Snapshot{*auto_id, clock_(), std::nullopt, std::move(live)});
    }
    live = std::move(restored);
    return save();
  });
}

// Settings.

Result<std::string> PlanStore::get_plan_note() {
  return locked([&]() -> Result<std::string> { return contents_.note; });
}

Result<std::string> PlanStore::set_plan_note(std::string note) {
  return locked([&]() -> Result<std::string> {
    contents_.note = trimmed(note);
    return saved(contents_.note);
  });
}

Result<PrintSettings> PlanStore::get_print_settings() {
  return locked([&]() -> Result<PrintSettings> { return contents_.print; });
}

Result<PrintSettings> PlanStore::set_print_settings(PrintSettings settings) {
  return locked([&]() -> Result<PrintSettings> {
    contents_.print = std::move(settings);
    return saved(contents_.print);
  });
}

Result<bool> PlanStore::get_respect_weekends() {
  return locked([&]() -> Result<bool> { return contents_.respect_weekends; });
}

Result<bool> PlanStore::set_respect_weekends(bool value) {
  return locked([&]() -> Result<bool> {
    contents_.respect_weekends = value;
    return saved(value);
  });
}

Result<bool> PlanStore::get_auto_snapshot_on_restore() {
  return locked([&]() -> Result<bool> { return contents_.auto_snapshot_on_restore; });
}

Result<bool> PlanStore::enable_auto_snapshot_on_restore() {
  return locked([&]() -> Result<bool> {
    contents_.auto_snapshot_on_restore = true;
    return saved(true);
  });
}

// Import and export.

Result<std::string> PlanStore::export_plan() {
  return locked([&]() -> Result<std::string> { return text_.of(contents_); });
}

Status PlanStore::import_plan(std::string_view json) {
  return locked([&]() -> Status {
    Result<Contents> read = read_plan_text(json);
    if (!read.ok()) return Status::error(not_a_plan(read.error()));
    Contents& incoming = read.value();
    if (incoming.schema_version > 1) {
      return Status::error("plan file is from a newer version (format " + std::to_string(incoming.schema_version) +
                           ", this app reads 1)");
    }
    if (std::optional<std::string> reason = broken_plan_rule(incoming)) return Status::error(not_a_plan(*reason));
    // The import replaces the snapshots too, so nothing else could bring the
    // replaced plan back.
    if (Status kept = file_.save_before_import(clock_(), text_.pieces(contents_)); !kept.ok()) return kept;
    incoming.schema_version = 1;
    const std::int64_t largest = largest_id_in(incoming);
    if (incoming.next_id < largest) incoming.next_id = largest;
    contents_ = std::move(incoming);
    text_.forget();
    snapshots_json_.forget();
    largest_id_ = contents_.next_id;
    return save();
  });
}

}  // namespace quorvel
