#ifndef QUORVEL_STORE_DISK_H_
#define QUORVEL_STORE_DISK_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/result.h"

namespace quorvel {

// The system's error text for an error number: "{message} (os error {n})".
std::string os_error_text(int error_number);

// "file is too large to open: {size} bytes (at most {limit})"
std::string file_too_large(std::uint64_t size, std::uint64_t limit);

// "{path} is not a regular file": a named pipe, a device or a socket, whose
// reading could wait for ever or never end.
std::string not_a_regular_file(const std::string& path);

// The few file-system calls the plan file makes, so that a test can make one
// of them fail (or count them) without touching the real disk. Error texts
// are the system's own, as os_error_text builds them.
class Disk {
 public:
  enum class WriteStep { kCreate, kWrite, kFlush };
  struct WriteFailure {
    WriteStep step;
    std::string error;
  };

  virtual ~Disk() = default;

  // Creates `path` or empties it, writes the pieces one after the other and
  // flushes them to the device. The handle is closed before this returns, on
  // every path.
  virtual std::optional<WriteFailure> write_file(const std::string& path,
                                                 std::span<const std::string_view> pieces) = 0;
  // Puts `from` in the place of `to` in one step, replacing a file there.
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // The same where nothing is at `to`; fails, leaving both as they are, when
  // something is.
  virtual Status rename_new(const std::string& from, const std::string& to) = 0;
  // Best effort: makes a finished rename inside `dir` survive a power cut.
  virtual void sync_dir(const std::string& dir) = 0;
  // Best effort; a missing file is no error.
  virtual void remove(const std::string& path) = 0;
  virtual void sleep_ms(int milliseconds) = 0;
  // The whole file; none when it does not exist. A file of more than `limit`
  // bytes fails with file_too_large's text, without being read into memory;
  // anything but a regular file or a folder fails with not_a_regular_file's,
  // before a byte is read and without waiting (a folder fails with the
  // system's error text).
  virtual Result<std::optional<std::string>> read_file(const std::string& path, std::uint64_t limit) = 0;
  Result<std::optional<std::string>> read_file(const std::string& path) { return read_file(path, kNoLimit); }
  static constexpr std::uint64_t kNoLimit = static_cast<std::uint64_t>(-1);
  // Creates `dir` and every missing parent; an existing directory is fine.
  virtual Status create_dirs(const std::string& dir) = 0;
  // The names of the entries of `dir`, in no particular order, without "."
  // and "..".
  virtual Result<std::vector<std::string>> list_dir(const std::string& dir) = 0;
};

// The machine's own file system. Lives for the whole program.
Disk& real_disk();

}  // namespace quorvel

#endif  // QUORVEL_STORE_DISK_H_
