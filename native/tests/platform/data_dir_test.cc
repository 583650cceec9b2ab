#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scoped_env.h"

namespace quorvel {
namespace {

#ifndef _WIN32
TEST(AppDataDirTest, FollowsTheXdgRules) {
  const struct {
    const char* xdg;
    const char* home;
    std::string expected;  // or the error text
    bool ok;
  } cases[] = {
      {"/xdg/data", "/home/ann", "/xdg/data/com.quorvel.app", true},
      {"/xdg/data/", "/home/ann", "/xdg/data/com.quorvel.app", true},
      {"", "/home/ann", "/home/ann/.local/share/com.quorvel.app", true},
      {nullptr, "/home/ann/", "/home/ann/.local/share/com.quorvel.app", true},
      {"relative/data", "/home/ann", "/home/ann/.local/share/com.quorvel.app", true},
      {nullptr, nullptr, "unknown path", false},
      {"relative", "also-relative", "unknown path", false},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    testing::ScopedEnv home("HOME", c.home);
    Result<std::string> dir = app_data_dir("com.quorvel.app");
    ASSERT_EQ(dir.ok(), c.ok) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(dir.ok() ? dir.value() : dir.error(), c.expected);
  }
}
#else
TEST(AppDataDirTest, IsInTheRoamingFolder) {
  Result<std::string> dir = app_data_dir("com.quorvel.app");
  ASSERT_TRUE(dir.ok()) << dir.error();
  const std::string name = "\\com.quorvel.app";
  ASSERT_GT(dir.value().size(), name.size());
  EXPECT_EQ(dir.value().substr(dir.value().size() - name.size()), name);
  const std::string roaming = dir.value().substr(0, dir.value().size() - name.size());
  EXPECT_EQ(std::filesystem::path(roaming).filename().string(), "Roaming") << roaming;
  EXPECT_TRUE(std::filesystem::is_directory(roaming)) << roaming;
}
#endif

}  // namespace
}  // namespace quorvel
