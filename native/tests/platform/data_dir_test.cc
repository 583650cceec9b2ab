#include "platform/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvel {
namespace {

// Sets or clears one environment variable for the length of a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    Result<std::string> dir = app_data_dir("com.quorvel.app");
    ASSERT_EQ(dir.ok(), c.ok) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(dir.ok() ? dir.value() : dir.error(), c.expected);
  }
}

}  // namespace
}  // namespace quorvel
