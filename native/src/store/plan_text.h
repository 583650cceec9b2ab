#ifndef QUORVEL_STORE_PLAN_TEXT_H_
#define QUORVEL_STORE_PLAN_TEXT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/records.h"

namespace quorvel {

// The plan file's text of a Contents, byte for byte what write_contents_pretty
// gives, made faster by keeping the text of each snapshot: a snapshot's data
// never changes, so of each save only the live plan and new or renamed
// snapshots are written anew. The texts are spliced together by the layout
// of the pretty form (a list's elements each on its own line, indented by
// their level); should that layout not be found, the whole text is written.
class PlanText {
 public:
  // The text in pieces, to be written one after the other; they stay valid
  // until the next call. Borrows `contents`' snapshot list during the call
  // and gives it back unchanged, also when the writer throws.
  const std::vector<std::string_view>& pieces(Contents& contents);
  // The pieces joined.
  std::string of(Contents& contents);

  // Must be called whenever snapshots may have been replaced by others with
  // the same id, time and label (an import).
  void forget() { kept_.clear(); }

 private:
  struct Kept {
    std::int64_t taken_at;
    std::optional<std::string> label;
    std::string text;  // the snapshot's lines inside the plan's "snapshots" list
  };

  bool splice(Contents& contents);
  const std::string* text_of(const Snapshot& snapshot);

  std::unordered_map<std::int64_t, Kept> kept_;
  std::string rest_;  // the plan without its snapshots, or the whole text
  std::vector<std::string_view> pieces_;
};

// The compact JSON of a snapshot list, byte for byte what to_compact_json
// gives, made faster in the same way: each snapshot's text is kept, by id,
// while its time and label stay, so a list costs what joining the texts does.
class SnapshotListJson {
 public:
  std::string of(const std::vector<Snapshot>& snapshots);

  // As PlanText's.
  void forget() { kept_.clear(); }

 private:
  struct Kept {
    std::int64_t taken_at;
    std::optional<std::string> label;
    std::string text;
  };

  std::unordered_map<std::int64_t, Kept> kept_;
};

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_TEXT_H_
