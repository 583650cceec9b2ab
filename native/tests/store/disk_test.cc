#include "store/disk.h"

#include <gtest/gtest.h>

#include <string>

#include "support/os_errors.h"

namespace quorvel {
namespace {

// Every message that embeds a system error is built by os_error_text, so its
// shape is checked here once; the words are the system's own.
TEST(OsErrorTextTest, IsTheSystemsMessageAndTheNumber) {
  for (int number : {testing::kNoSuchFile, testing::kNoSuchFolder, testing::kFileInTheWay, testing::kFileAsFolder,
                     testing::kFolderAsFile}) {
    const std::string text = os_error_text(number);
    const std::string suffix = " (os error " + std::to_string(number) + ")";
    ASSERT_GT(text.size(), suffix.size()) << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
    const std::string message = text.substr(0, text.size() - suffix.size());
    EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(message.back(), ' ') << text;
    EXPECT_EQ(message.find("Unknown error"), std::string::npos) << text;
  }
  EXPECT_EQ(os_error_text(123456789), "Unknown error 123456789 (os error 123456789)");
}

}  // namespace
}  // namespace quorvel
