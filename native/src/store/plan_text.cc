#include "store/plan_text.h"

#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/plan_json.h"

namespace quorvel {
namespace {

// A raw line break never occurs inside a string of the pretty form, and only
// the top object's members are indented by exactly two spaces.
constexpr std::string_view kEmptyList = "\n  \"snapshots\": []";
constexpr std::string_view kListOpen = "\n  \"snapshots\": [\n";
constexpr std::string_view kListClose = "\n  ]";

// Takes a list out of its place, leaving it empty, and puts it back when it
// goes out of scope.
class Borrowed {
 public:
  explicit Borrowed(std::vector<Snapshot>& home) : home_(home) { list_.swap(home_); }
  ~Borrowed() { list_.swap(home_); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  std::vector<Snapshot>& list() { return list_; }

 private:
  std::vector<Snapshot>& home_;
  std::vector<Snapshot> list_;
};

}  // namespace

const std::vector<std::string_view>& PlanText::pieces(Contents& contents) {
  pieces_.clear();
  if (!contents.snapshots.empty() && splice(contents)) return pieces_;
  kept_.clear();
  pieces_.clear();
  rest_ = write_contents_pretty(contents);
  pieces_.push_back(rest_);
  return pieces_;
}

std::string PlanText::of(Contents& contents) {
  const std::vector<std::string_view>& parts = pieces(contents);
  std::size_t size = 0;
  for (std::string_view piece : parts) size += piece.size();
  std::string text;
  text.reserve(size);
  for (std::string_view piece : parts) text += piece;
  return text;
}

bool PlanText::splice(Contents& contents) {
  // Texts are kept by id, so ids must tell the snapshots apart.
  std::unordered_set<std::int64_t> ids;
  for (const Snapshot& s : contents.snapshots) {
    if (!ids.insert(s.id).second) return false;
  }
  std::erase_if(kept_, [&](const auto& entry) { return ids.count(entry.first) == 0; });

  std::vector<const std::string*> texts;
  texts.reserve(contents.snapshots.size());
  for (const Snapshot& s : contents.snapshots) {
    const std::string* text = text_of(s);
    if (text == nullptr) return false;
    texts.push_back(text);
  }
  {
    Borrowed snapshots(contents.snapshots);
    rest_ = write_contents_pretty(contents);
  }
  const std::size_t at = rest_.find(kEmptyList);
  if (at == std::string::npos) return false;
  const std::string_view rest = rest_;
  pieces_.push_back(rest.substr(0, at + kEmptyList.size() - 1));  // up to the "["
  for (std::size_t i = 0; i < texts.size(); ++i) {
    pieces_.push_back(i == 0 ? std::string_view("\n") : std::string_view(",\n"));
    pieces_.push_back(*texts[i]);
  }
  pieces_.push_back(kListClose);
  pieces_.push_back(rest.substr(at + kEmptyList.size()));  // after the "]"
  return true;
}

const std::string* PlanText::text_of(const Snapshot& snapshot) {
  auto it = kept_.find(snapshot.id);
  if (it != kept_.end() && it->second.taken_at == snapshot.taken_at && it->second.label == snapshot.label) {
    return &it->second.text;
  }
  Contents alone;
  alone.snapshots.push_back(snapshot);
  const std::string text = write_contents_pretty(alone);
  const std::size_t open = text.find(kListOpen);
  if (open == std::string::npos) return nullptr;
  const std::size_t start = open + kListOpen.size();
  const std::size_t end = text.find(kListClose, start);
  if (end == std::string::npos) return nullptr;
  Kept& kept = kept_[snapshot.id];
  kept = Kept{snapshot.taken_at, snapshot.label, text.substr(start, end - start)};
  return &kept.text;
}

std::string SnapshotListJson::of(const std::vector<Snapshot>& snapshots) {
  std::unordered_set<std::int64_t> ids;
  for (const Snapshot& s : snapshots) {
    if (!ids.insert(s.id).second) {
      kept_.clear();
      return to_compact_json(snapshots);
    }
  }
  std::erase_if(kept_, [&](const auto& entry) { return ids.count(entry.first) == 0; });
  std::vector<const std::string*> texts;
  texts.reserve(snapshots.size());
  std::size_t size = 2 + snapshots.size();
  for (const Snapshot& s : snapshots) {
    auto it = kept_.find(s.id);
    if (it == kept_.end() || it->second.taken_at != s.taken_at || it->second.label != s.label) {
      it = kept_.insert_or_assign(s.id, Kept{s.taken_at, s.label, to_compact_json(s)}).first;
    }
    texts.push_back(&it->second.text);
    size += it->second.text.size();
  }
  std::string list;
  list.reserve(size);
  list += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) list += ',';
    list += *texts[i];
  }
  list += ']';
  return list;
}

}  // namespace quorvel
