#include "lib/runner.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "store/json_value.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

// Echoes what reached it, so each line shows what the runner passed on.
struct Recorder {
  Answer operator()(std::string_view name, const Payload& args) {
    calls.push_back(std::string(name));
    if (name == "fail") return Answer::failure("it said \"no\"\n");
    const JsonValue* json = args.json();
    if (json == nullptr) return Answer::failure("bytes");
    std::string kind = json->is_object() ? "object" : json->is_array() ? "array" : "other";
    return Answer::success(to_compact_json(kind + " " + std::to_string(json->is_object() ? json->as_object().size() : 0)));
  }
  std::vector<std::string> calls;
};

TEST(AnswerRequestLineTest, WrapsTheAnswer) {
  Recorder recorder;
  const CallCommand call = std::ref(recorder);
  const struct {
    std::string_view line, answer;
  } cases[] = {
      {R"({"cmd":"list_nodes","args":{}})", R"({"ok":"object 0"})"},
      {R"({"cmd":"list_nodes"})", R"({"ok":"object 0"})"},
      {R"(  {"args":{"a":1,"b":2},"cmd":"x"}  )", R"({"ok":"object 2"})"},
      {R"({"cmd":"x","args":[1]})", R"({"ok":"array 0"})"},
      {R"({"cmd":"fail","args":{}})", R"({"err":"it said \"no\"\n"})"},
      {"{\"cmd\":\"x\",\"args\":{}}\r", R"({"ok":"object 0"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_request_line(c.line, call), c.answer) << c.line;
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"list_nodes", "list_nodes", "x", "x", "fail", "x"}));
}

TEST(AnswerRequestLineTest, RefusesLinesThatAreNotRequests) {
  Recorder recorder;
  const CallCommand call = std::ref(recorder);
  const struct {
    std::string_view line, answer;
  } cases[] = {
      {"list_nodes", R"({"err":"invalid request: expected value at line 1 column 1"})"},
      {R"({"cmd":"list_nodes")", R"({"err":"invalid request: EOF while parsing an object at line 1 column 19"})"},
      {R"({"cmd":"a"} {"cmd":"b"})", R"({"err":"invalid request: trailing characters at line 1 column 13"})"},
      {R"(["list_nodes"])", R"({"err":"invalid request: expected an object {\"cmd\": NAME, \"args\": {...}}"})"},
      {R"({"args":{}})", R"({"err":"invalid request: \"cmd\" must be a command name as a string"})"},
      {R"({"cmd":7})", R"({"err":"invalid request: \"cmd\" must be a command name as a string"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_request_line(c.line, call), c.answer) << c.line;
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(ServeRequestsTest, AnswersEachLineInOrder) {
  Recorder recorder;
  std::istringstream in("{\"cmd\":\"a\"}\n\n   \n{\"cmd\":\"fail\"}\nnot json\n{\"cmd\":\"b\",\"args\":{\"k\":1}}");
  std::ostringstream out;
  serve_requests(in, out, std::ref(recorder));
  EXPECT_EQ(out.str(),
            "{\"ok\":\"object 0\"}\n"
            "{\"err\":\"it said \\\"no\\\"\\n\"}\n"
            "{\"err\":\"invalid request: expected ident at line 1 column 2\"}\n"
            "{\"ok\":\"object 1\"}\n");
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"a", "fail", "b"}));
}

}  // namespace
}  // namespace quorvel
