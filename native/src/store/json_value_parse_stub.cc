#include "store/json_value.h"

namespace quorvel {
Result<JsonValue> parse_json_value(std::string_view) { return Result<JsonValue>::error("not implemented yet"); }
}  // namespace quorvel
