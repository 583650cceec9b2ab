#include "lib/answer_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Asks for parts as the bridge does and joins them; the text between each mark
// and its part is checked on the way.
std::string gather(AnswerParts& parts, std::string reply, int* count = nullptr) {
  std::string joined;
  int n = 1;
  while (reply.front() == AnswerParts::kMore) {
    const std::string token = reply.substr(1, AnswerParts::kTokenSize);
    joined += reply.substr(1 + AnswerParts::kTokenSize);
    auto next = parts.next(token);
    if (!next) {
      ADD_FAILURE() << "no part held for " << token;
      return joined;
    }
    reply = *next;
    ++n;
  }
  if (count != nullptr) *count = n;
  return reply.front() == AnswerParts::kLast ? joined + reply.substr(1) : reply;
}

TEST(AnswerPartsTest, ShortAnswersGoWholeAndLongOnesInPartsThatJoinToTheAnswer) {
  AnswerParts parts(8);
  EXPECT_EQ(parts.first(R"({"ok":1})"), R"({"ok":1})");
  EXPECT_EQ(parts.held(), 0u);

  const std::string answer = R"({"ok":"a long enough answer"})";
  int count = 0;
  EXPECT_EQ(gather(parts, parts.first(answer), &count), answer);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(parts.held(), 0u);  // the last part lets go of it
}

TEST(AnswerPartsTest, NoPartEndsInsideACharacter) {
  AnswerParts parts(5);
  // Two-, three- and four-byte characters across every part boundary.
  const std::string answer = R"({"ok":"План — ✓ é 𝄞 𝄞 end"})";
  std::string reply = parts.first(answer);
  std::string joined;
  while (reply.front() == AnswerParts::kMore) {
    const std::string text = reply.substr(1 + AnswerParts::kTokenSize);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(static_cast<unsigned char>(text.front()) & 0xC0, 0x80) << "a part begins inside a character";
    joined += text;
    reply = *parts.next(reply.substr(1, AnswerParts::kTokenSize));
  }
  EXPECT_EQ(joined + reply.substr(1), answer);
}

TEST(AnswerPartsTest, AnswersHeldTogetherKeepTheirOwnPartsAndUnknownTokensGetNone) {
  AnswerParts parts(4);
  const std::string a = R"({"ok":"aaaaaaaaaaaa"})";
  const std::string b = R"({"err":"bbbbbbbbbb"})";
  const std::string first_a = parts.first(a);
  const std::string first_b = parts.first(b);
  EXPECT_EQ(parts.held(), 2u);
  EXPECT_EQ(gather(parts, first_b), b);
  EXPECT_EQ(gather(parts, first_a), a);
  EXPECT_FALSE(parts.next(first_a.substr(1, AnswerParts::kTokenSize)));
  EXPECT_FALSE(parts.next("not a token"));

  parts.first(a);
  parts.clear();
  EXPECT_EQ(parts.held(), 0u);
}

}  // namespace
}  // namespace quorvel
