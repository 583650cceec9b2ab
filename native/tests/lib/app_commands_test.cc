#include "lib/app_commands.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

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
