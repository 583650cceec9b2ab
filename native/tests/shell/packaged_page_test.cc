// The page as the program carries it: what the window serves under each path.
#include "shell/packaged_page.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <string_view>

namespace quorvel::shell {
namespace {

std::string_view text_of(const PackagedFile& file) {
  return std::string_view(reinterpret_cast<const char*>(file.data), file.size);
}

TEST(PackagedPageTest, CarriesTheStartPageAndTheFilesItNames) {
  const PackagedFile* index = kPackagedPage.find("/index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->content_type, "text/html");
  const std::string_view html = text_of(*index);
  // The page's script replaces the title and fills the mount element once it runs.
  EXPECT_NE(html.find("<title>App</title>"), std::string_view::npos);
  const std::size_t body = html.find("<body>") + 6;
  const std::string_view inside = html.substr(body, html.find("</body>") - body);
  EXPECT_EQ(inside.substr(inside.find_first_not_of(" \n")), "<div id=\"app\"></div>\n  ");

  const struct {
    std::string_view path, type;
  } files[] = {{"/favicon.png", "image/png"}, {"/favicon.ico", "image/x-icon"}};
  for (const auto& f : files) {
    const PackagedFile* file = kPackagedPage.find(f.path);
    ASSERT_NE(file, nullptr) << f.path;
    EXPECT_EQ(file->content_type, f.type) << f.path;
  }
  // The script and the style sheet that the start page names are carried with their types.
  for (const auto& [marker, type] : {std::pair{"<script type=\"module\" crossorigin src=\"", "text/javascript"},
                                     std::pair{"<link rel=\"stylesheet\" crossorigin href=\"", "text/css"}}) {
    const std::size_t at = html.find(marker);
    ASSERT_NE(at, std::string_view::npos) << marker;
    const std::size_t from = at + std::string_view(marker).size();
    const std::string_view path = html.substr(from, html.find('"', from) - from);
    const PackagedFile* file = kPackagedPage.find(path);
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(file->content_type, type) << path;
  }
}

}  // namespace
}  // namespace quorvel::shell
