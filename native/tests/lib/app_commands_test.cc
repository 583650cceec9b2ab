#include "lib/app_commands.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "lib_test_support.h"
#include "support/os_errors.h"

namespace quorvel {
namespace {

Application app_with_dir(Result<std::string> dir) {
  return Application{"Quorvel", "0.1.0", "com.quorvel.app", [dir] { return dir; }};
}

TEST(AppInfoTest, ReportsTheIdentityAndTheDataDirectory) {
  auto info = app_info(app_with_dir(std::string("/home/u/.local/share/com.quorvel.app")));
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(to_compact_json(info.value()),
            R"({"name":"Quorvel","version":"0.1.0","identifier":"com.quorvel.app",)"
            R"("data_dir":"/home/u/.local/share/com.quorvel.app","debug_build":false})");

  EXPECT_EQ(app_info(app_with_dir(Result<std::string>::error("unknown path"))).error(),
            "no app data directory: unknown path");
}

TEST(AppInfoTest, ReplacesPathBytesThatAreNotUtf8) {
  const struct {
    std::string_view dir, reported;
  } cases[] = {
      {"/d\xE9j\xE0/com.quorvel.app", "/d\xEF\xBF\xBDj\xEF\xBF\xBD/com.quorvel.app"},
      {"/\xC3\xA9t\xC3\xA9", "/\xC3\xA9t\xC3\xA9"},
      {"/a\xE2\x82", "/a\xEF\xBF\xBD"},          // cut-off sequence: one replacement
      {"/\xED\xA0\x80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate's bytes, each replaced
      {"/\"q\"", "/\"q\""},
  };
  for (const auto& c : cases) {
    auto info = app_info(app_with_dir(std::string(c.dir)));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().data_dir, c.reported) << c.dir;
  }
  EXPECT_EQ(to_compact_json(AppInfo{"Q", "1", "i", "C:\\Users\\\"x\"", true}),
            R"({"name":"Q","version":"1","identifier":"i","data_dir":"C:\\Users\\\"x\"","debug_build":true})");
}

TEST(QuorvelApplicationTest, UsesTheBuiltInIdentity) {
  const Application app = quorvel_application();
  EXPECT_EQ(app.name, "Quorvel");
  EXPECT_EQ(app.version, "0.1.0");
  EXPECT_EQ(app.identifier, "com.quorvel.app");
}

TEST(ReadTextFileTest, AnswersTheWholeTextUnchanged) {
  testing::TempDir dir;
  const struct {
    std::string_view name, bytes;
  } files[] = {
      {"empty", ""},
      {"crlf", "one\r\ntwo\r\n"},
      {"bom", "\xEF\xBB\xBF{}"},
      // Not "nul": on Windows that names a device in every folder.
      {"zero-byte", std::string_view("a\0b", 3)},
  };
  for (const auto& f : files) {
    testing::write_file(dir.file(f.name), f.bytes);
    auto text = read_text_file(dir.file(f.name));
    ASSERT_TRUE(text.ok()) << f.name << ": " << text.error();
    EXPECT_EQ(text.value(), f.bytes) << f.name;
  }
  std::string big(200000, 'x');
  testing::write_file(dir.file("big"), big);
  EXPECT_EQ(read_text_file(dir.file("big")).value(), big);
}

TEST(ReadTextFileTest, AnswersTheSystemsErrorText) {
  testing::TempDir dir;
  testing::write_file(dir.file("utf16"), std::string_view("\xFF\xFE{\0}\0", 6));
  const struct {
    std::string path, error;
  } cases[] = {
      {dir.file("missing.json"), os_error_text(testing::kNoSuchFile)},
      {dir.file("utf16"), "stream did not contain valid UTF-8"},
      {dir.path(), os_error_text(testing::kFolderAsFile)},
#ifdef _WIN32
      // A missing path counts as a missing file there.
      {dir.file("utf16/x"), os_error_text(testing::kNoSuchFile)},
#else
      {dir.file("utf16/x"), os_error_text(testing::kFileAsFolder)},
#endif
      {"", os_error_text(testing::kNoSuchFile)},
      // Cut at the NUL, the path would name the UTF-16 file.
      {dir.file("utf16") + std::string("\0.txt", 5), "file name contained an unexpected NUL byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text_file(c.path).error(), c.error) << c.path;
#ifndef _WIN32
  // Windows keeps reading a read-only file; root reads any file.
  testing::write_file(dir.file("locked"), "secret");
  ::chmod(dir.file("locked").c_str(), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(read_text_file(dir.file("locked")).error(), os_error_text(EACCES));
  }
#endif
}

// "Open plan..." on a named pipe that no program writes to would hold the
// calls' thread for as long as none does, and every later call behind it.
// What is not a regular file is refused before a byte is read.
TEST(ReadTextFileTest, RefusesWhatIsNotARegularFileWithoutWaiting) {
  testing::TempDir dir;
#ifdef _WIN32
  const std::string pipe = "\\\\.\\pipe\\quorvel-test-" + std::to_string(::GetCurrentProcessId());
  // One end for each of the two opens below; none is ever written to.
  HANDLE servers[2];
  for (HANDLE& server : servers) {
    server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 2, 0, 0, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
  }
  const std::function<void()> let_go = [&] {
    for (HANDLE server : servers) ::DisconnectNamedPipe(server);
  };
#else
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A writer that comes and goes ends a read that waits.
  const std::function<void()> let_go = [&] { ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); };
#endif
  // The answer of `read`, or a failure when it waits for a writer.
  auto without_waiting = [&](std::function<std::string()> read) {
    auto answer = std::async(std::launch::async, std::move(read));
    if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "still waiting for a writer";
      let_go();
    }
    return answer.get();
  };
  auto error_of = [](const auto& result) { return result.ok() ? std::string("(read)") : result.error(); };
  EXPECT_EQ(without_waiting([&] { return error_of(read_text_file(pipe)); }), pipe + " is not a regular file");
  // Nor does start-up wait on a plan file that is a pipe.
  EXPECT_EQ(without_waiting([&] { return error_of(PlanFile(pipe).load()); }), pipe + " is not a regular file");
#ifdef _WIN32
  for (HANDLE server : servers) ::CloseHandle(server);
#else
  // A device reads as endless or empty text.
  EXPECT_EQ(error_of(read_text_file("/dev/null")), "/dev/null is not a regular file");
#endif
  // A folder keeps the system's own answer.
  EXPECT_EQ(read_text_file(dir.path()).error(), os_error_text(testing::kFolderAsFile));
}

TEST(ReadTextFileTest, RefusesFilesPastTheLimitUnread) {
  testing::TempDir dir;
  // Sparse: the size is there, the bytes are not, and none are read.
  const std::string huge = dir.file("huge.json");
  testing::write_file(huge, "");
  std::filesystem::resize_file(huge, kReadTextLimit + 1);
  EXPECT_EQ(read_text_file(huge).error(), "file is too large to open: 536870913 bytes (at most 536870912)");

  testing::write_file(dir.file("four"), "abcd");
  EXPECT_EQ(read_text_file(dir.file("four"), 4).value(), "abcd");
  EXPECT_EQ(read_text_file(dir.file("four"), 3).error(), "file is too large to open: 4 bytes (at most 3)");
}

TEST(WriteTextFileTest, ReplacesTheWholeFile) {
  testing::TempDir dir;
  const std::string path = dir.file("plan copy.json");
  testing::write_file(path, "a much longer old content");
  ASSERT_TRUE(write_text_file(path, "new").ok());
  EXPECT_EQ(testing::read_file(path), "new");
  ASSERT_TRUE(write_text_file(path, "").ok());
  EXPECT_TRUE(testing::file_exists(path));
  EXPECT_EQ(testing::read_file(path), "");
  EXPECT_FALSE(testing::file_exists(dir.file(".plan copy.json.tmp")));
}

TEST(WriteTextFileTest, AnswersWriteAtomicsText) {
  testing::TempDir dir;
  const std::string path = dir.file("no/such/dir/plan.json");
  EXPECT_EQ(write_text_file(path, "x").message(),
            "could not create " + dir.file("no/such/dir/.plan.json.tmp") + ": " + os_error_text(testing::kNoSuchFolder));
  EXPECT_FALSE(testing::file_exists(dir.file("no")));
  EXPECT_EQ(write_text_file(dir.path() + "/..", "x").message(), dir.path() + "/.. has no file name");

  // Cut at the NUL, the path would name the existing plan.json.
  testing::write_file(dir.file("plan.json"), "live");
  EXPECT_EQ(write_text_file(dir.file("plan.json") + std::string("\0.bak", 5), "x").message(),
            "file name contained an unexpected NUL byte");
  EXPECT_EQ(testing::read_file(dir.file("plan.json")), "live");
  EXPECT_FALSE(testing::file_exists(dir.file(".plan.json")));
}

TEST(ResetAppStateTest, AlwaysRefuses) {
  EXPECT_EQ(reset_app_state().message(), "reset_app_state is only available in debug builds");
}

}  // namespace
}  // namespace quorvel
