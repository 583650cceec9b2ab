#include "lib/router.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lib/capability.h"
#include "lib/wire.h"

namespace quorvel {
namespace {

JsonValue object(std::vector<JsonMember> members) { return JsonValue(JsonValue::Object(std::move(members))); }
JsonValue strings(std::vector<std::string> items) {
  JsonValue::Array a;
  for (auto& s : items) a.emplace_back(std::move(s));
  return JsonValue(std::move(a));
}
JsonValue plan_filter() {
  JsonValue::Array filters;
  filters.push_back(object({{"name", JsonValue("Quorvel plan")}, {"extensions", strings({"json"})}}));
  return JsonValue(std::move(filters));
}

// Records what the router asked and answers from a script.
class FakeDialogs : public DialogFacility {
 public:
  void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) override {
    opened.push_back(options);
    done(next_open);
  }
  void save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) override {
    saved.push_back(options);
    done(next_save);
  }
  void message(const MessageDialogOptions& options, std::function<void()> done) override {
    messages.push_back(options);
    pending = std::move(done);  // answered when the user dismisses it
  }

  Chosen next_open;
  std::optional<std::string> next_save;
  std::vector<OpenDialogOptions> opened;
  std::vector<SaveDialogOptions> saved;
  std::vector<MessageDialogOptions> messages;
  std::function<void()> pending;
};

struct Routed {
  int replies = 0;
  std::string envelope;
};

class RouterTest : public ::testing::Test {
 protected:
  Routed call(std::string_view name, const JsonValue& args) {
    Routed out;
    router_.route(name, Payload(args), CommandContext{}, [&out](Answer answer) {
      ++out.replies;
      out.envelope = envelope(answer);
    });
    return out;
  }

  FakeDialogs dialogs_;
  std::vector<std::string> commands_seen_;
  Router router_{[this](std::string_view name, const Payload&, const CommandContext&) -> std::optional<Answer> {
                   commands_seen_.emplace_back(name);
                   if (name == "app_info") return Answer::success("{\"name\":\"Quorvel\"}");
                   if (name == "reset_app_state") return Answer::failure("nope");
                   return std::nullopt;
                 },
                 &dialogs_};
};

TEST_F(RouterTest, RoutesByCapabilityThenCommands) {
  const struct {
    std::string_view name, envelope;
  } cases[] = {
      {"app_info", R"({"ok":{"name":"Quorvel"}})"},
      {"reset_app_state", R"({"err":"nope"})"},
      {"list_Nodes", R"({"err":"Command list_Nodes not found"})"},
      {"plugin:window|set_title", R"({"err":"plugin:window|set_title not allowed"})"},
      {"plugin:dialog|ask", R"({"err":"plugin:dialog|ask not allowed"})"},
      {"plugin:Dialog|open", R"({"err":"plugin:Dialog|open not allowed"})"},
      {"plugin:app|version", R"({"err":"plugin:app|version is not supported by this shell"})"},
      {"plugin:webview|internal_toggle_devtools",
       R"({"err":"plugin:webview|internal_toggle_devtools is not supported by this shell"})"},
  };
  for (const auto& c : cases) {
    Routed r = call(c.name, object({}));
    EXPECT_EQ(r.replies, 1) << c.name;
    EXPECT_EQ(r.envelope, c.envelope) << c.name;
  }
  // Built-in operations never reach the dispatcher.
  EXPECT_EQ(commands_seen_, (std::vector<std::string>{"app_info", "reset_app_state", "list_Nodes"}));
}

TEST_F(RouterTest, OpenAnswersThePathOrNull) {
  const JsonValue args = object({{"options", object({{"multiple", JsonValue(false)},
                                                     {"directory", JsonValue(false)},
                                                     {"filters", plan_filter()}})}});
  dialogs_.next_open = std::vector<std::string>{"/home/me/My \"plan\".json"};
  EXPECT_EQ(call("plugin:dialog|open", args).envelope, R"({"ok":"/home/me/My \"plan\".json"})");
  dialogs_.next_open = std::nullopt;
  EXPECT_EQ(call("plugin:dialog|open", args).envelope, R"({"ok":null})");

  ASSERT_EQ(dialogs_.opened.size(), 2u);
  const OpenDialogOptions& o = dialogs_.opened[0];
  EXPECT_FALSE(o.multiple);
  EXPECT_FALSE(o.directory);
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].name, "Quorvel plan");
  EXPECT_EQ(o.filters[0].extensions, std::vector<std::string>{"json"});

  dialogs_.next_open = std::vector<std::string>{"/a", "/b"};
  EXPECT_EQ(call("plugin:dialog|open", object({{"options", object({{"multiple", JsonValue(true)}})}})).envelope,
            R"({"ok":["/a","/b"]})");
  EXPECT_EQ(call("plugin:dialog|open", object({})).replies, 1);  // options are optional
}

TEST_F(RouterTest, SaveAnswersThePathOrNull) {
  const JsonValue args =
      object({{"options", object({{"defaultPath", JsonValue("plan.json")}, {"filters", plan_filter()}})}});
  dialogs_.next_save = "/tmp/out.json";
  EXPECT_EQ(call("plugin:dialog|save", args).envelope, R"({"ok":"/tmp/out.json"})");
  dialogs_.next_save = std::nullopt;
  EXPECT_EQ(call("plugin:dialog|save", args).envelope, R"({"ok":null})");
  ASSERT_EQ(dialogs_.saved.size(), 2u);
  EXPECT_EQ(dialogs_.saved[0].default_path, "plan.json");
  EXPECT_EQ(dialogs_.saved[0].filters.size(), 1u);
}

TEST_F(RouterTest, MessageAnswersOnceDismissed) {
  Routed r;
  router_.route("plugin:dialog|message",
                Payload(object({{"message", JsonValue("Saved.")}, {"kind", JsonValue("warning")}})), CommandContext{},
                [&r](Answer answer) {
                  ++r.replies;
                  r.envelope = envelope(answer);
                });
  EXPECT_EQ(r.replies, 0);
  ASSERT_TRUE(dialogs_.pending);
  dialogs_.pending();
  EXPECT_EQ(r.replies, 1);
  EXPECT_EQ(r.envelope, R"({"ok":null})");
  EXPECT_EQ(dialogs_.messages[0].message, "Saved.");
  EXPECT_EQ(dialogs_.messages[0].kind, MessageKind::kWarning);
  EXPECT_FALSE(dialogs_.messages[0].title.has_value());
}

TEST_F(RouterTest, RefusesMalformedDialogArguments) {
  JsonValue::Array bad_filter;
  bad_filter.push_back(object({{"name", JsonValue("x")}}));
  const struct {
    std::string_view name;
    JsonValue args;
    std::string_view envelope;
  } cases[] = {
      {"plugin:dialog|open", object({{"options", JsonValue("x")}}),
       R"({"err":"invalid args `options` for command `open`: invalid type: string \"x\", expected struct OpenDialogOptions"})"},
      {"plugin:dialog|open", object({{"options", object({{"multiple", JsonValue("yes")}})}}),
       R"({"err":"invalid args `options` for command `open`: invalid type: string \"yes\", expected a boolean"})"},
      {"plugin:dialog|save", object({{"options", object({{"filters", JsonValue(std::move(bad_filter))}})}}),
       R"({"err":"invalid args `options` for command `save`: missing field `extensions`"})"},
      {"plugin:dialog|message", object({}),
       R"({"err":"invalid args `message` for command `message`: command message missing required key message"})"},
      {"plugin:dialog|message", object({{"message", JsonValue("m")}, {"kind", JsonValue("loud")}}),
       R"({"err":"invalid args `kind` for command `message`: unknown variant `loud`, expected one of `info`, `warning`, `error`"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args).envelope, c.envelope) << c.envelope;
  EXPECT_TRUE(dialogs_.opened.empty());
  EXPECT_TRUE(dialogs_.saved.empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST(RouterWithoutDialogsTest, AnswersAtOnce) {
  const Router router([](std::string_view, const Payload&, const CommandContext&) { return std::nullopt; }, nullptr);
  const JsonValue args = object({});
  EXPECT_EQ(envelope(router.route_now("plugin:dialog|save", Payload(args), CommandContext{})),
            R"({"err":"plugin:dialog|save is not supported by this shell"})");
  EXPECT_EQ(envelope(router.route_now("nope", Payload(args), CommandContext{})),
            R"({"err":"Command nope not found"})");
}

TEST(CapabilityTest, GrantsTheDefaultSetOnce) {
  const auto& granted = granted_operations();
  EXPECT_EQ(granted.size(), 95u);
  EXPECT_EQ(std::set<std::string_view>(granted.begin(), granted.end()).size(), granted.size());
  for (std::string_view name : granted) EXPECT_TRUE(is_builtin_operation(name)) << name;
  EXPECT_EQ(capability_grant("plugin:dialog|open"), Grant::kDialog);
  EXPECT_EQ(capability_grant("plugin:window|title"), Grant::kUnsupported);
  EXPECT_EQ(capability_grant("plugin:window|set_title"), Grant::kNone);
  // The shell's own version query carries the program's name.
  EXPECT_EQ(capability_grant("plugin:app|quorvel_version"), Grant::kUnsupported);
  EXPECT_FALSE(is_builtin_operation("app_info"));
}

}  // namespace
}  // namespace quorvel
