// libFuzzer target for the JSON readers. Besides not crashing, it checks:
// - a plan that reads writes back to text that reads to the same plan;
// - whatever the value parser accepts, the reader skips as an unknown value;
// - the argument readers take any parsed value without harm.
//
//   CXX=clang++ cmake -S native -B build/fuzz -DQUORVEL_FUZZ=ON -DQUORVEL_SHELL=OFF \
//     -DQUORVEL_TESTS=OFF -DQUORVEL_BENCH=OFF
//   cmake --build build/fuzz --target plan_reader_fuzz
//   build/fuzz/fuzz/plan_reader_fuzz -max_total_time=300 corpus/
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/json_value.h"
#include "store/plan_json.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    __builtin_printf("broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Result<Contents> plan = read_plan_bytes(text);
  if (plan.ok()) {
    const std::string pretty = write_contents_pretty(plan.value());
    Result<Contents> again = read_plan_bytes(pretty);
    check(again.ok(), "pretty text reads back");
    check(write_contents_pretty(again.value()) == pretty, "pretty text is stable");
    Result<Contents> compact = read_plan_bytes(to_compact_json(plan.value()));
    check(compact.ok() && write_contents_pretty(compact.value()) == pretty, "compact text reads back");
  } else {
    check(plan.error().find(" at line ") != std::string::npos, "message has a position");
  }

  Result<JsonValue> value = parse_json_value(text);
  if (value.ok()) {
    Result<Contents> skipped = read_plan_bytes("{\"unknown\":" + std::string(text) + "}");
    check(skipped.ok(), "a parsed value is skipped");
    (void)read_tier_list(value.value());
    (void)read_date_range_list(value.value());
    (void)read_print_settings_any(value.value());
    (void)describe_found(value.value());
  }
  return 0;
}
