#include "store/plan_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "store/plan_json.h"
#include "store/plan_rules.h"
#include "store/text.h"

namespace quorvel {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
constexpr char kSeparator = '\\';
constexpr bool kDrives = true;
#else
constexpr std::string_view kSeparators = "/";
constexpr char kSeparator = '/';
constexpr bool kDrives = false;
#endif

bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

struct PathParts {
  std::string dir;   // "." for a bare file name
  std::string name;  // empty when the path names no file
  char separator;    // the one between them, else the system's own
};

// The last separator `dir` uses, so that a name joined to it keeps the path
// written one way ("C:/a/b" or "C:\a\b"); the system's own when it has none.
char separator_in(std::string_view dir) {
  const std::size_t last = dir.find_last_of(kSeparators);
  return last == std::string_view::npos ? kSeparator : dir[last];
}

// Splits like a path library would: repeated separators and "." components
// after the first are ignored, so "a/b/" and "a/b/." both name "b" in "a".
PathParts split_path(const std::string& path) {
  std::size_t end = path.size();
  for (;;) {
    while (end > 0 && is_separator(path[end - 1])) --end;
    if (end >= 2 && path[end - 1] == '.' && is_separator(path[end - 2])) {
      --end;
      continue;
    }
    break;
  }
  std::size_t start = end;
  while (start > 0 && !is_separator(path[start - 1])) --start;
  const std::string name = path.substr(start, end - start);
  if (end == 0 || name == "." || name == "..") return {"", "", kSeparator};
  if (kDrives && start == 0 && name.size() == 2 && name[1] == ':') return {"", "", kSeparator};
  std::size_t dir_end = start;
  while (dir_end > 1 && is_separator(path[dir_end - 1])) --dir_end;
  if (dir_end == 0) return {".", name, kSeparator};
  return {path.substr(0, dir_end), name, dir_end < start ? path[dir_end] : kSeparator};
}

std::string join(const std::string& dir, std::string_view name, char separator) {
  if (dir.empty()) return std::string(name);
  return is_separator(dir.back()) ? dir + std::string(name) : dir + separator + std::string(name);
}

std::string join(const std::string& dir, std::string_view name) { return join(dir, name, separator_in(dir)); }

}  // namespace

Result<std::string> plan_file_path(const DataDirResolver& data_dir, Disk& disk) {
  Result<std::string> dir = data_dir();
  if (!dir.ok()) return Result<std::string>::error("no app data directory: " + dir.error());
  Status made = disk.create_dirs(dir.value());
  if (!made.ok()) return Result<std::string>::error("could not create " + dir.value() + ": " + made.message());
  return join(dir.value(), "plan.json");
}

Status write_atomic(const std::string& path, std::string_view bytes) {
  return write_atomic(real_disk(), path, bytes);
}

Status write_atomic(Disk& disk, const std::string& path, std::string_view bytes) {
  return write_atomic(disk, path, std::span<const std::string_view>(&bytes, 1));
}

namespace {

// Replaces the file at `path` when `replace`, else puts the file there only
// when none is.
Status write_atomic(Disk& disk, const std::string& path, std::span<const std::string_view> pieces, bool replace) {
  const PathParts parts = split_path(path);
  if (parts.name.empty() || !is_valid_utf8(parts.name)) return Status::error(path + " has no file name");
  const std::string tmp = join(parts.dir, "." + parts.name + ".tmp", parts.separator);

  if (auto failure = disk.write_file(tmp, pieces)) {
    switch (failure->step) {
      case Disk::WriteStep::kCreate:
        return Status::error("could not create " + tmp + ": " + failure->error);
      case Disk::WriteStep::kWrite:
        return Status::error("could not write " + tmp + ": " + failure->error);
      case Disk::WriteStep::kFlush:
        return Status::error("could not flush " + tmp + ": " + failure->error);
    }
  }

  constexpr int kAttempts = 5;
  Status renamed;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    renamed = replace ? disk.rename(tmp, path) : disk.rename_new(tmp, path);
    if (renamed.ok()) {
      disk.sync_dir(parts.dir);
      return Status();
    }
    // Another program may hold the target open for a moment.
    disk.sleep_ms(20 * attempt);
  }
  disk.remove(tmp);
  return Status::error("could not rename " + tmp + " to " + path + ": " + renamed.message());
}

}  // namespace

Status write_atomic(Disk& disk, const std::string& path, std::span<const std::string_view> pieces) {
  return write_atomic(disk, path, pieces, /*replace=*/true);
}

PlanFile::PlanFile(std::string path, Disk& disk) : path_(std::move(path)), disk_(&disk) {}

Result<Contents> PlanFile::load() {
  Result<std::optional<std::string>> bytes = disk_->read_file(path_);
  if (!bytes.ok()) return Result<Contents>::error(bytes.error());
  if (!bytes.value().has_value()) return Contents{};
  Result<Contents> contents = read_plan_bytes(*bytes.value());
  if (!contents.ok()) return Result<Contents>::error(path_ + " is corrupt: " + contents.error());
  // Held to what an import is held to: a node in a circle would be out of
  // every view and total, and a repeated id would be handed out twice.
  if (std::optional<std::string> fault = broken_plan_rule(contents.value())) {
    return Result<Contents>::error(path_ + " is corrupt: " + *fault);
  }
  // A newer program may have written fields this one drops on saving; a file
  // that reads back as it stands holds none.
  const std::uint32_t version = contents.value().schema_version;
  if (version > 1 && write_contents_pretty(contents.value()) != *bytes.value()) {
    format_copy_name_ = "plan.format-" + std::to_string(version) + ".json";
    format_copy_ = *std::move(bytes).value();
  }
  return contents;
}

Status PlanFile::save(const Contents& contents) {
  const std::string text = write_contents_pretty(contents);
  const std::string_view piece = text;
  return save_text(std::span<const std::string_view>(&piece, 1));
}

Status PlanFile::save_text(std::span<const std::string_view> text) {
  if (!format_copy_name_.empty()) {
    if (Status copied = write_atomic(*disk_, join(dir(), format_copy_name_), format_copy_); !copied.ok()) {
      return copied;
    }
    format_copy_name_.clear();
    format_copy_ = std::string();
  }
  return write_atomic(*disk_, path_, text);
}

namespace {

constexpr std::string_view kBackupPrefix = "plan.before-import.";
constexpr std::string_view kBackupSuffix = ".json";

// "2026-12-22T00-06-27.123Z": sorts as the time does, and holds no colon,
// which Windows does not allow in a file name.
std::string utc_stamp(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds(std::max<std::int64_t>(ms, 0))};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d-%02d-%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

// The last time a stamp can name: its year has four digits.
constexpr std::int64_t kLastStampMs = 253402300799999;  // 9999-12-31T23:59:59.999Z
// How far ahead of the clock a backup of this program's may be named.
constexpr std::int64_t kClockSlackMs = 24 * 60 * 60 * 1000;

std::string backup_name(std::int64_t ms) {
  return std::string(kBackupPrefix) + utc_stamp(ms) + std::string(kBackupSuffix);
}

// The time a backup's name stands for, when it is a name this program makes
// (a real UTC time from 1970 on, to the millisecond); none for any other, so
// that a file the user put there is never pruned.
std::optional<std::int64_t> backup_time(std::string_view name) {
  using namespace std::chrono;
  constexpr std::string_view kShape = "0000-00-00T00-00-00.000Z";
  if (name.size() != kBackupPrefix.size() + kShape.size() + kBackupSuffix.size() ||
      !name.starts_with(kBackupPrefix) || !name.ends_with(kBackupSuffix)) {
    return std::nullopt;
  }
  const std::string_view stamp = name.substr(kBackupPrefix.size(), kShape.size());
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
    if (kShape[i] == '0' ? !digit : stamp[i] != kShape[i]) return std::nullopt;
  }
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (stamp[i] - '0');
    return value;
  };
  const year_month_day date{year(number(0, 4)), month(static_cast<unsigned>(number(5, 2))),
                            day(static_cast<unsigned>(number(8, 2)))};
  if (!date.ok()) return std::nullopt;
  const auto time = sys_days(date) + hours(number(11, 2)) + minutes(number(14, 2)) + seconds(number(17, 2)) +
                    milliseconds(number(20, 3));
  const std::int64_t ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
  // Hour 24, minute 60 and the like name another time than they read.
  if (ms < 0 || utc_stamp(ms) != stamp) return std::nullopt;
  return ms;
}

// ".{backup}.tmp": what an import that died while writing its backup leaves.
bool is_backup_temporary(std::string_view name) {
  return name.starts_with('.') && name.ends_with(".tmp") && backup_time(name.substr(1, name.size() - 5));
}

}  // namespace

Status PlanFile::save_before_import(std::int64_t now_ms, std::span<const std::string_view> text) {
  const std::string folder = dir();
  const std::int64_t now = std::clamp<std::int64_t>(now_ms, 0, kLastStampMs);
  // Without a listing the backup is still written, under a name that is
  // free or fails; only the pruning is lost.
  Result<std::vector<std::string>> listed = disk_->list_dir(folder);
  std::vector<std::string> names;
  // The backups this program may have written: a name far ahead of the
  // clock (planted, or from before the clock was set back a long way) is
  // neither counted nor removed.
  std::vector<std::pair<std::int64_t, std::string>> backups;
  if (listed.ok()) {
    for (std::string& name : listed.value()) {
      if (is_backup_temporary(name)) {
        disk_->remove(join(folder, name));
        continue;
      }
      std::optional<std::int64_t> time = backup_time(name);
      if (time && *time <= now + kClockSlackMs) backups.emplace_back(*time, name);
      names.push_back(std::move(name));
    }
  }
  std::sort(backups.begin(), backups.end(), std::greater<>());
  std::sort(names.begin(), names.end());
  auto taken = [&](std::int64_t ms) { return std::binary_search(names.begin(), names.end(), backup_name(ms)); };
  // Names sort as their times do, so the newest stays first: two imports
  // within one millisecond, or after the clock was set back a little, take
  // the millisecond after the newest backup; the first free one, never a
  // file's name; before the clock only where the stamps run out.
  std::int64_t ms = backups.empty() ? now : std::max(now, backups.front().first + 1);
  while (ms <= kLastStampMs && taken(ms)) ++ms;
  if (ms > kLastStampMs) {
    for (ms = now; ms > 0 && taken(ms);) --ms;
  }
  const std::string name = backup_name(ms);
  if (Status kept = write_atomic(*disk_, join(folder, name), text, /*replace=*/false); !kept.ok()) {
    // Half a backup is none: a full disk must not leave one per import.
    disk_->remove(join(folder, "." + name + ".tmp"));
    return kept;
  }
  backups.emplace_back(ms, name);
  std::sort(backups.begin(), backups.end(), std::greater<>());
  for (std::size_t i = kBackupsKept; i < backups.size(); ++i) disk_->remove(join(folder, backups[i].second));
  return Status();
}

std::string PlanFile::dir() const { return split_path(path_).dir; }

}  // namespace quorvel
