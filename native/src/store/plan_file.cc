#include "store/plan_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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

Status write_atomic(Disk& disk, const std::string& path, std::span<const std::string_view> pieces) {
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
    renamed = disk.rename(tmp, path);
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

// The time of a stamp that utc_stamp made.
std::int64_t stamp_ms(std::string_view stamp) {
  using namespace std::chrono;
  auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (stamp[i] - '0');
    return value;
  };
  const sys_days day{year(number(0, 4)) / number(5, 2) / number(8, 2)};
  const auto time = day + hours(number(11, 2)) + minutes(number(14, 2)) + seconds(number(17, 2)) +
                    milliseconds(number(20, 3));
  return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// Only names this program makes: a file the user put there is never pruned.
bool is_backup_name(std::string_view name) {
  constexpr std::string_view kShape = "0000-00-00T00-00-00.000Z";
  if (name.size() != kBackupPrefix.size() + kShape.size() + kBackupSuffix.size() ||
      !name.starts_with(kBackupPrefix) || !name.ends_with(kBackupSuffix)) {
    return false;
  }
  const std::string_view stamp = name.substr(kBackupPrefix.size(), kShape.size());
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
    if (kShape[i] == '0' ? !digit : stamp[i] != kShape[i]) return false;
  }
  return true;
}

}  // namespace

Status PlanFile::save_before_import(std::int64_t now_ms, std::span<const std::string_view> text) {
  const std::string folder = dir();
  // Without a listing the backup is still written; only the pruning and the
  // guard against two imports within one millisecond are lost.
  Result<std::vector<std::string>> listed = disk_->list_dir(folder);
  std::vector<std::string> backups;
  if (listed.ok()) {
    for (std::string& name : listed.value()) {
      if (is_backup_name(name)) backups.push_back(std::move(name));
    }
  }
  std::sort(backups.begin(), backups.end());
  // Names sort as their times do, so the newest stays last: two imports
  // within one millisecond, or after the clock was set back, take the
  // millisecond after the newest backup.
  std::int64_t ms = now_ms;
  if (!backups.empty()) ms = std::max(ms, stamp_ms(backups.back().substr(kBackupPrefix.size())) + 1);
  std::string name = std::string(kBackupPrefix) + utc_stamp(ms) + std::string(kBackupSuffix);
  if (Status kept = write_atomic(*disk_, join(folder, name), text); !kept.ok()) return kept;
  backups.push_back(std::move(name));
  for (std::size_t i = 0; i + kBackupsKept < backups.size(); ++i) disk_->remove(join(folder, backups[i]));
  return Status();
}

std::string PlanFile::dir() const { return split_path(path_).dir; }

}  // namespace quorvel
