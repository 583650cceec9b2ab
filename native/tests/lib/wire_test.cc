#include "lib/wire.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quorvel {
namespace {

TEST(ParseRequestTest, ReadsNameAndArguments) {
  auto request = parse_request(R"({"cmd":"delete_node","args":{"id":3}})");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request.value().cmd, "delete_node");
  ASSERT_NE(request.value().args.find("id"), nullptr);
  EXPECT_EQ(request.value().args.find("id")->as_int(), 3);

  auto bare = parse_request(R"({"cmd":"list_nodes"})");
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare.value().args.is_object());
}

TEST(ParseRequestTest, RefusesWhatIsNoRequest) {
  const struct {
    std::string_view text, message;
  } cases[] = {
      {R"({"args":{}})", R"(invalid request: "cmd" must be a command name as a string)"},
      {R"({"cmd":3})", R"(invalid request: "cmd" must be a command name as a string)"},
      {"[]", R"(invalid request: expected an object {"cmd": NAME, "args": {...}})"},
      {"\"list_nodes\"", R"(invalid request: expected an object {"cmd": NAME, "args": {...}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_request(c.text).error(), c.message) << c.text;
  // Broken text, nesting deep enough to exhaust a recursive reader's stack,
  // and text after the object are refused, never half-read.
  const std::string deep = R"({"cmd":"list_nodes","args":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& text : {std::string("{"), std::string(), deep, std::string(R"({"cmd":"list_nodes"} {})")}) {
    auto broken = parse_request(text);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().rfind("invalid request: ", 0), 0u) << broken.error();
  }
}

// Half of a pasted emoji: a leading surrogate with no trailing one.
TEST(ParseRequestTest, NamesALoneSurrogate) {
  EXPECT_EQ(parse_request(R"({"cmd":"update_node","args":{"id":1,"title":"a\ud800b"}})").error(),
            "invalid request: lone leading surrogate in hex escape at line 1 column 52");
}

TEST(EnvelopeTest, EscapesMessagesAlikeInStringAndStream) {
  const struct {
    Answer answer;
    std::string_view text;
  } cases[] = {
      {Answer::success("null"), R"({"ok":null})"},
      {Answer::success(R"({"a":[1,"x"]})"), R"({"ok":{"a":[1,"x"]}})"},
      {Answer::failure("a \"b\"\n\\"), R"({"err":"a \"b\"\n\\"})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(envelope(c.answer), c.text);
    std::ostringstream out;
    write_envelope(out, c.answer);
    EXPECT_EQ(out.str(), c.text);
  }
}

}  // namespace
}  // namespace quorvel
