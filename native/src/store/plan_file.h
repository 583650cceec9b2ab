#ifndef QUORVEL_STORE_PLAN_FILE_H_
#define QUORVEL_STORE_PLAN_FILE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "store/disk.h"
#include "store/records.h"
#include "store/result.h"

namespace quorvel {

// Answers the application data directory (the per-user data folder joined
// with the application's identifier), or the resolver's own error text. The
// program passes [] { return app_data_dir(kIdentifier); } (platform/data_dir.h).
using DataDirResolver = std::function<Result<std::string>()>;

// Resolves the data directory, creates it with its missing parents and
// answers the path of "plan.json" inside it. Fails with "no app data
// directory: {error}" or "could not create {dir}: {error}".
Result<std::string> plan_file_path(const DataDirResolver& data_dir, Disk& disk = real_disk());

// Replaces the file at `path` with `bytes` so that a reader sees the old
// content or the new one, never a mixture: writes and flushes ".{name}.tmp"
// beside it, then renames it over `path` (five attempts, 20 × k ms apart),
// then flushes the directory. On failure the target is as it was.
Status write_atomic(const std::string& path, std::string_view bytes);
Status write_atomic(Disk& disk, const std::string& path, std::string_view bytes);
// The same with the bytes in pieces, written one after the other.
Status write_atomic(Disk& disk, const std::string& path, std::span<const std::string_view> pieces);

// The live plan's file. Owned by the PlanStore and used only under its lock.
// `disk` must outlive the PlanFile.
class PlanFile {
 public:
  explicit PlanFile(std::string path, Disk& disk = real_disk());

  const std::string& path() const { return path_; }

  // The plan as stored; the default Contents when the file does not exist.
  // Fails with the system's error text, or "{path} is corrupt: {error}",
  // also for a plan that breaks the rules of plan_rules.h.
  Result<Contents> load();

  // Rewrites the whole file with the pretty text of `contents`.
  Status save(const Contents& contents);
  // The same with the text already made, in pieces (PlanText's). Before the
  // first save over a file of a newer format that holds more than this
  // program writes, that file is copied as loaded to "plan.format-{N}.json"
  // beside it; when the copy fails, so does the save, and the file stays.
  Status save_text(std::span<const std::string_view> text);

  // Keeps a plan about to be replaced by an import beside the plan file, as
  // "plan.before-import.{time}.json" with the import's UTC time to the
  // millisecond (later when a backup is named for that time or after it),
  // never over an existing file; then removes all but the newest
  // kBackupsKept. Only names this program makes count, and not those more
  // than a day ahead of the clock. A failed write leaves nothing behind, and
  // what an import killed while writing left is removed first.
  Status save_before_import(std::int64_t now_ms, std::span<const std::string_view> text);
  static constexpr std::size_t kBackupsKept = 10;

 private:
  std::string dir() const;

  std::string path_;
  Disk* disk_;
  // The bytes of a newer format's file as loaded, and the copy's name, until
  // the copy is made.
  std::string format_copy_name_;
  std::string format_copy_;
};

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_FILE_H_
