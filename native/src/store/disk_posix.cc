#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "store/disk.h"

namespace quorvel {
namespace {

// Closes on every path out of the caller.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool is_dir(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The deepest directory first; its parents only when it has none, so the
// error reported is the one that stopped the deepest directory.
Status make_dirs(const std::string& dir) {
  if (dir.empty() || is_dir(dir)) return Status();
  if (::mkdir(dir.c_str(), 0777) == 0) return Status();
  int error = errno;
  if (error == ENOENT) {
    std::size_t end = dir.find_last_not_of('/');
    std::size_t slash = end == std::string::npos ? std::string::npos : dir.rfind('/', end);
    if (slash != std::string::npos && slash > 0) {
      Status parent = make_dirs(dir.substr(0, slash));
      if (!parent.ok()) return parent;
      if (::mkdir(dir.c_str(), 0777) == 0) return Status();
      error = errno;
    }
  }
  if (is_dir(dir)) return Status();
  return Status::error(os_error_text(error));
}

// Closes handles on a thread of its own. The last handle of a replaced file
// is what frees its blocks: on a large plan a fifth of the save, which the
// caller need not wait for.
class LateCloser {
 public:
  ~LateCloser() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (int fd : handles_) ::close(fd);
  }

  void close(int fd) {
    {
      std::lock_guard lock(mutex_);
      handles_.push_back(fd);
      if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !handles_.empty(); });
      if (stopping_) return;
      std::vector<int> handles;
      handles.swap(handles_);
      lock.unlock();
      for (int fd : handles) ::close(fd);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<int> handles_;
  bool stopping_ = false;
  std::thread thread_;
};

class PosixDisk final : public Disk {
 public:
  std::optional<WriteFailure> write_file(const std::string& path,
                                         std::span<const std::string_view> pieces) override {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return WriteFailure{WriteStep::kCreate, os_error_text(errno)};
    for (std::string_view bytes : pieces) {
      while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
          if (errno == EINTR) continue;
          return WriteFailure{WriteStep::kWrite, os_error_text(errno)};
        }
        if (written == 0) return WriteFailure{WriteStep::kWrite, "failed to write whole buffer"};
        bytes.remove_prefix(static_cast<std::size_t>(written));
      }
    }
    if (::fsync(fd.get()) != 0) return WriteFailure{WriteStep::kFlush, os_error_text(errno)};
    return std::nullopt;
  }

  Status rename(const std::string& from, const std::string& to) override {
    // A path handle needs no read right and never blocks, whatever `to` is.
    const int replaced = ::open(to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (::rename(from.c_str(), to.c_str()) == 0) {
      if (replaced >= 0) closer_.close(replaced);
      return Status();
    }
    const int error = errno;
    if (replaced >= 0) ::close(replaced);
    return Status::error(os_error_text(error));
  }

  Status rename_new(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Status();
    if (errno != EINVAL && errno != ENOSYS) return Status::error(os_error_text(errno));
    // A file system that cannot (some network and FUSE ones): a new link
    // never replaces a file either.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return Status();
    }
    if (errno == EEXIST) return Status::error(os_error_text(errno));
    // Nor links (FAT): only a look just before the rename is left.
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0) return Status::error(os_error_text(EEXIST));
    if (::rename(from.c_str(), to.c_str()) != 0) return Status::error(os_error_text(errno));
    return Status();
  }

  void sync_dir(const std::string& dir) override {
    // Some file systems cannot flush a directory; the rename itself is done.
    Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
  }

  void remove(const std::string& path) override { ::unlink(path.c_str()); }

  void sleep_ms(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  Result<std::optional<std::string>> read_file(const std::string& path, std::uint64_t limit) override {
    using Answer = Result<std::optional<std::string>>;
    // Without O_NONBLOCK, opening a named pipe waits for a writer; a
    // terminal must not become the process's own.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
      if (errno == ENOENT) return Answer(std::nullopt);
      return Answer::error(os_error_text(errno));
    }
    std::string bytes;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) return Answer::error(os_error_text(errno));
    // A folder fails at its first read, with the system's own text.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return Answer::error(not_a_regular_file(path));
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
      return Answer::error(os_error_text(errno));
    }
    if (info.st_size > 0) {
      const auto size = static_cast<std::uint64_t>(info.st_size);
      if (size > limit) return Answer::error(file_too_large(size, limit));
      bytes.reserve(static_cast<std::size_t>(size));
    }
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return Answer::error(os_error_text(errno));
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
      // A file that grows while it is read, or one whose size is not known.
      if (bytes.size() > limit) return Answer::error(file_too_large(bytes.size(), limit));
    }
    return Answer(std::move(bytes));
  }

  Status create_dirs(const std::string& dir) override { return make_dirs(dir); }

  Result<std::vector<std::string>> list_dir(const std::string& dir) override {
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return Result<std::vector<std::string>>::error(os_error_text(errno));
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(stream);
    return names;
  }

 private:
  LateCloser closer_;
};

}  // namespace

std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

Disk& real_disk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace quorvel
