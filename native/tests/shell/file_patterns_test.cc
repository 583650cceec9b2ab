#include "shell/gtk/file_patterns.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace quorvel::shell {
namespace {

TEST(AnyCasePatternTest, MatchesTheExtensionInAnyLetterCase) {
  const std::string pattern = any_case_pattern("json");
  EXPECT_EQ(pattern, "*.[jJ][sS][oO][nN]");
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {"plan.json", true}, {"PLAN.JSON", true}, {"plan.Json", true},  {"a.b.json", true},
      {"plan.jsonx", false}, {"planjson", false}, {"plan.jso", false}, {"plan.json.bak", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fnmatch(pattern.c_str(), c.name, 0) == 0, c.matches) << c.name;
  EXPECT_EQ(any_case_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
}

}  // namespace
}  // namespace quorvel::shell
