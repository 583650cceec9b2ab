#include "store/plan_file.h"

#include <utility>

#include "store/plan_json.h"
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
  return contents;
}

Status PlanFile::save(const Contents& contents) { return write_atomic(*disk_, path_, write_contents_pretty(contents)); }

Status PlanFile::save_text(std::span<const std::string_view> text) { return write_atomic(*disk_, path_, text); }

Status PlanFile::save_beside(std::string_view name, std::span<const std::string_view> text) {
  return write_atomic(*disk_, join(split_path(path_).dir, name), text);
}

}  // namespace quorvel
