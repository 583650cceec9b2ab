#ifndef QUORVEL_TESTS_STORE_FAKE_DISK_H_
#define QUORVEL_TESTS_STORE_FAKE_DISK_H_

#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/disk.h"

namespace quorvel {

// Files in memory, with faults on request; writes and renames are counted.
class FakeDisk : public Disk {
 public:
  std::map<std::string, std::string> files;
  int writes = 0;
  int renames = 0;
  std::vector<int> sleeps;
  int fail_writes = 0;      // the next this many writes fail with kWriteError
  int fail_renames = 0;     // the next this many renames fail with kRenameError
  int fail_write_at = 0;    // the write with this number (counted from 1) fails
  bool throw_on_write = false;

  static constexpr const char* kWriteError = "No space left on device (os error 28)";
  static constexpr const char* kRenameError = "Permission denied (os error 13)";
  static constexpr const char* kExistsError = "File exists (os error 17)";

  std::optional<WriteFailure> write_file(const std::string& path, std::span<const std::string_view> pieces) override {
    std::string bytes;
    for (std::string_view piece : pieces) bytes += piece;
    ++writes;
    if (throw_on_write) throw std::bad_alloc();
    if (fail_writes > 0 || writes == fail_write_at) {
      if (fail_writes > 0) --fail_writes;
      files[path] = "";
      return WriteFailure{WriteStep::kWrite, kWriteError};
    }
    files[path] = std::move(bytes);
    return std::nullopt;
  }
  Status rename(const std::string& from, const std::string& to) override {
    ++renames;
    if (fail_renames > 0) {
      --fail_renames;
      return Status::error(kRenameError);
    }
    auto it = files.find(from);
    if (it == files.end()) return Status::error("No such file or directory (os error 2)");
    files[to] = std::move(it->second);
    files.erase(from);
    return Status();
  }
  Status rename_new(const std::string& from, const std::string& to) override {
    if (files.count(to) != 0) {
      ++renames;
      return Status::error(kExistsError);
    }
    return rename(from, to);
  }
  void sync_dir(const std::string&) override {}
  void remove(const std::string& path) override { files.erase(path); }
  void sleep_ms(int milliseconds) override { sleeps.push_back(milliseconds); }
  Result<std::optional<std::string>> read_file(const std::string& path, std::uint64_t) override {
    auto it = files.find(path);
    if (it == files.end()) return Result<std::optional<std::string>>(std::nullopt);
    return Result<std::optional<std::string>>(it->second);
  }
  Status create_dirs(const std::string&) override { return Status(); }
  Result<std::vector<std::string>> list_dir(const std::string& dir) override {
    std::vector<std::string> names;
    const std::string prefix = dir + "/";
    for (const auto& [path, bytes] : files) {
      if (path.starts_with(prefix) && path.find('/', prefix.size()) == std::string::npos) {
        names.push_back(path.substr(prefix.size()));
      }
    }
    return names;
  }
};

}  // namespace quorvel

#endif  // QUORVEL_TESTS_STORE_FAKE_DISK_H_
