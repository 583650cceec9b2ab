#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fake_disk.h"
#include "store/plan_file.h"
#include "support/os_errors.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

TEST(WriteAtomicTest, RefusesPathsWithoutAFileName) {
  const std::string paths[] = {
    "", "..", "a/..", "/", ".", "//", "dir/\xFF",
#ifdef _WIN32
    "C:", "C:\\", "C:/", "C:\\a\\..", "a\\b\\.\\..",
#endif
  };
  for (const std::string& path : paths) {
    FakeDisk disk;
    EXPECT_EQ(write_atomic(disk, path, "x").message(), path + " has no file name") << path;
    EXPECT_EQ(disk.writes, 0) << path;
  }
}

TEST(WriteAtomicTest, PutsTheTemporaryFileBesideTheTarget) {
  const struct {
    std::string path, tmp;
  } cases[] = {
      {"/a/b/plan.json", "/a/b/.plan.json.tmp"},
      {"/x", "/.x.tmp"},
      {"a//b", "a/.b.tmp"},
      {"a/b/", "a/.b.tmp"},
      {"a/b/.", "a/.b.tmp"},
      {"./c.json", "./.c.json.tmp"},
#ifdef _WIN32
      // Beside the name, the separator the path puts before it; the
      // system's own when it has none.
      {"plan.json", ".\\.plan.json.tmp"},
      {"C:\\Users\\Ann\\plan.json", "C:\\Users\\Ann\\.plan.json.tmp"},
      {"C:/Users/Ann/plan.json", "C:/Users/Ann/.plan.json.tmp"},
      {"C:\\Users/Ann\\plan.json", "C:\\Users/Ann\\.plan.json.tmp"},
      {"C:\\plan.json", "C:\\.plan.json.tmp"},
      {"\\\\host\\share\\plan.json", "\\\\host\\share\\.plan.json.tmp"},
      {"a\\b\\", "a\\.b.tmp"},
#else
      {"plan.json", "./.plan.json.tmp"},
#endif
  };
  for (const auto& c : cases) {
    FakeDisk disk;
    disk.fail_writes = 1;
    EXPECT_EQ(write_atomic(disk, c.path, "x").message(),
              "could not write " + c.tmp + ": " + FakeDisk::kWriteError)
        << c.path;
  }
}

TEST(WriteAtomicTest, RetriesTheRenameWithGrowingWaits) {
  FakeDisk disk;
  disk.fail_renames = 2;
  ASSERT_TRUE(write_atomic(disk, "/d/plan.json", "new").ok());
  EXPECT_EQ(disk.renames, 3);
  EXPECT_EQ(disk.sleeps, (std::vector<int>{20, 40}));
  EXPECT_EQ(disk.files, (std::map<std::string, std::string>{{"/d/plan.json", "new"}}));

  FakeDisk stuck;
  stuck.files["/d/plan.json"] = "old";
  stuck.fail_renames = 5;
  EXPECT_EQ(write_atomic(stuck, "/d/plan.json", "new").message(),
            std::string("could not rename /d/.plan.json.tmp to /d/plan.json: ") + FakeDisk::kRenameError);
  EXPECT_EQ(stuck.renames, 5);
  EXPECT_EQ(stuck.sleeps, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_EQ(stuck.files, (std::map<std::string, std::string>{{"/d/plan.json", "old"}}));
}

// The real disk, with the rename attempts and waits counted.
class CountingDisk : public Disk {
 public:
  int renames = 0;
  std::vector<int> sleeps;

  std::optional<WriteFailure> write_file(const std::string& path, std::span<const std::string_view> pieces) override {
    return real_disk().write_file(path, pieces);
  }
  Status rename(const std::string& from, const std::string& to) override {
    ++renames;
    return real_disk().rename(from, to);
  }
  Status rename_new(const std::string& from, const std::string& to) override {
    ++renames;
    return real_disk().rename_new(from, to);
  }
  void sync_dir(const std::string& dir) override { real_disk().sync_dir(dir); }
  void remove(const std::string& path) override { real_disk().remove(path); }
  void sleep_ms(int milliseconds) override {
    sleeps.push_back(milliseconds);
    real_disk().sleep_ms(milliseconds);
  }
  Result<std::optional<std::string>> read_file(const std::string& path, std::uint64_t limit) override {
    return real_disk().read_file(path, limit);
  }
  Status create_dirs(const std::string& dir) override { return real_disk().create_dirs(dir); }
  Result<std::vector<std::string>> list_dir(const std::string& dir) override { return real_disk().list_dir(dir); }
};

TEST(WriteAtomicTest, GivesUpOnATargetThatCannotBeReplaced) {
  testing::TempDir dir;
  const std::string target = dir.file("plan.json");
  std::filesystem::create_directory(target);
  testing::write_file(target + "/inside", "kept");

  CountingDisk disk;
  const auto start = std::chrono::steady_clock::now();
  Status status = write_atomic(disk, target, "new");
  const auto waited = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(status.message(), "could not rename " + dir.file(".plan.json.tmp") + " to " + target +
                                  ": " + os_error_text(testing::kFolderAsFile));
  EXPECT_EQ(disk.renames, 5);
  EXPECT_EQ(disk.sleeps, (std::vector<int>{20, 40, 60, 80, 100}));
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(dir.file(".plan.json.tmp")));
  EXPECT_EQ(testing::read_file(target + "/inside"), "kept");
}

TEST(WriteAtomicTest, ReplacesTheWholeFile) {
  testing::TempDir dir;
  const std::string target = dir.file("plan.json");
  testing::write_file(target, "an older and longer content");
  ASSERT_TRUE(write_atomic(target, "new").ok());
  EXPECT_EQ(testing::read_file(target), "new");
  ASSERT_TRUE(write_atomic(target, "").ok());
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(testing::read_file(target), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

#ifndef _WIN32
// The file being replaced is held until its blocks are freed; holding it must
// neither read it nor wait for it.
TEST(WriteAtomicTest, ReplacesWhatEverStandsAtTheTarget) {
  testing::TempDir dir;
  const std::string pipe = dir.file("pipe.json");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string unreadable = dir.file("unreadable.json");
  testing::write_file(unreadable, "old");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
  for (const std::string& target : {pipe, unreadable}) {
    ASSERT_TRUE(write_atomic(target, "new").ok()) << target;
    EXPECT_TRUE(std::filesystem::is_regular_file(target)) << target;
    EXPECT_EQ(testing::read_file(target), "new") << target;
  }
}
#else
// Windows refuses to rename over a file with the read-only attribute, where
// POSIX replaces whatever stands at the target; a save replaces it here too.
// Wine renames like POSIX, so only Windows itself shows the refusal.
TEST(WriteAtomicTest, ReplacesAReadOnlyTarget) {
  testing::TempDir dir;
  const std::string target = dir.file("plan.json");
  testing::write_file(target, "old");
  const std::wstring wide = testing::fs_path(target).wstring();
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

  CountingDisk disk;
  const Status status = write_atomic(disk, target, "new");
  EXPECT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(disk.renames, 1);
  EXPECT_EQ(testing::read_file(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(testing::fs_path(dir.path())), {}), 1);
  // The new file is the temporary one, written without the attribute.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u) << attributes;
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holding the target open without sharing its deletion
// keeps every rename from replacing it, read-only or not: the save gives up
// after its five attempts and the file stays as it was, attribute included.
TEST(WriteAtomicTest, GivesUpOnATargetHeldOpen) {
  for (const DWORD attributes : {DWORD{FILE_ATTRIBUTE_ARCHIVE}, DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE}}) {
    testing::TempDir dir;
    const std::string target = dir.file("plan.json");
    testing::write_file(target, "old");
    const std::wstring wide = testing::fs_path(target).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), attributes));
    const HANDLE held =
        ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    CountingDisk disk;
    const Status status = write_atomic(disk, target, "new");
    const DWORD after = ::GetFileAttributesW(wide.c_str());
    ::CloseHandle(held);
    EXPECT_EQ(status.message(), "could not rename " + dir.file(".plan.json.tmp") + " to " + target + ": " +
                                    os_error_text(testing::kHeldOpen))
        << attributes;
    EXPECT_EQ(disk.renames, 5) << attributes;
    EXPECT_EQ(after, attributes);
    EXPECT_EQ(testing::read_file(target), "old") << attributes;
    EXPECT_FALSE(std::filesystem::exists(testing::fs_path(dir.file(".plan.json.tmp")))) << attributes;
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}
#endif

TEST(WriteAtomicTest, ReusesALeftoverTemporaryFile) {
  testing::TempDir dir;
  testing::write_file(dir.file(".plan.json.tmp"), "a leftover from a failed write, longer than the new text");
  ASSERT_TRUE(write_atomic(dir.file("plan.json"), "new").ok());
  EXPECT_EQ(testing::read_file(dir.file("plan.json")), "new");
  EXPECT_FALSE(std::filesystem::exists(dir.file(".plan.json.tmp")));
}

TEST(WriteAtomicTest, FailsToCreateInAMissingFolder) {
  testing::TempDir dir;
  const std::string target = dir.file("missing/plan.json");
  EXPECT_EQ(write_atomic(target, "x").message(),
            "could not create " + dir.file("missing/.plan.json.tmp") + ": " + os_error_text(testing::kNoSuchFolder));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST(WriteAtomicTest, WritesABareFileNameIntoTheCurrentDirectory) {
  testing::TempDir dir;
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  CountingDisk disk;
  Status status = write_atomic(disk, "bare.json", "text");
  std::filesystem::current_path(before);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(testing::read_file(dir.file("bare.json")), "text");
  EXPECT_FALSE(std::filesystem::exists(dir.file(".bare.json.tmp")));
}

#ifndef _WIN32
// A disk that fills up half-way: the save runs in a child process whose
// files may not grow past a few bytes, with the signal for that ignored so
// that the write fails instead of killing it. Windows has no such limit.
TEST(WriteAtomicTest, AWriteThatFailsHalfWayLeavesTheOldFile) {
  testing::TempDir dir;
  const std::string target = dir.file("plan.json");
  testing::write_file(target, "old plan");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Status status = write_atomic(target, std::string(1000, 'n'));
    const std::string message = status.ok() ? "ok" : status.message();
    (void)!::write(pipe_fds[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, got);
  ::close(pipe_fds[0]);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status));

  const std::string tmp = dir.file(".plan.json.tmp");
  EXPECT_EQ(message, "could not write " + tmp + ": " + os_error_text(EFBIG));
  EXPECT_EQ(testing::read_file(target), "old plan");
  ASSERT_TRUE(std::filesystem::exists(tmp));
  EXPECT_EQ(testing::read_file(tmp), std::string(100, 'n'));
}
#endif

}  // namespace
}  // namespace quorvel
