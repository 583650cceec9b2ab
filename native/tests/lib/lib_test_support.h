#ifndef QUORVEL_TESTS_LIB_LIB_TEST_SUPPORT_H_
#define QUORVEL_TESTS_LIB_LIB_TEST_SUPPORT_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lib/command_context.h"
#include "lib/commands.h"
#include "store/json_value.h"
#include "store/plan_file.h"
#include "store/plan_store.h"
#include "support/temp_dir.h"

namespace quorvel::testing {

// A file or a folder; Windows opens no folder as a stream.
inline bool file_exists(const std::string& path) { return std::filesystem::exists(fs_path(path)); }

inline constexpr std::int64_t kTakenAt = 1767225600000;  // 2026-01-01 00:00 UTC

// A store over an empty plan whose file is `dir`/plan.json, with a clock
// that always reads kTakenAt.
inline std::unique_ptr<PlanStore> empty_store(const TempDir& dir) {
  return std::make_unique<PlanStore>(PlanFile(dir.file("plan.json")), Contents{}, [] { return kTakenAt; });
}

// One call through the dispatcher, written "ok {json}" or "err {message}",
// so that a table of cases compares whole answers.
inline std::string call(const CommandContext& context, std::string_view name, std::string_view args_json) {
  Result<JsonValue> args = parse_json_value(args_json);
  if (!args.ok()) return "test fixture: bad JSON: " + args.error();
  std::optional<Answer> answer = invoke_handler(name, Payload(args.value()), context);
  if (!answer) return "unhandled";
  return (answer->ok() ? "ok " : "err ") + (answer->ok() ? answer->json() : answer->message());
}

}  // namespace quorvel::testing

#endif  // QUORVEL_TESTS_LIB_LIB_TEST_SUPPORT_H_
