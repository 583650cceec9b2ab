#include "store/plan_json.h"

namespace quorvel {

Result<std::vector<Tier>> read_tier_list(const JsonValue&) {
  return Result<std::vector<Tier>>::error("not implemented yet");
}
Result<std::vector<DateRange>> read_date_range_list(const JsonValue&) {
  return Result<std::vector<DateRange>>::error("not implemented yet");
}
Result<PrintSettings> read_print_settings_array(const JsonValue&) {
  return Result<PrintSettings>::error("not implemented yet");
}
Result<PrintSettings> read_print_settings_object(const JsonValue&) {
  return Result<PrintSettings>::error("not implemented yet");
}

}  // namespace quorvel
