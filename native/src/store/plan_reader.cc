#include "store/plan_json.h"

namespace quorvel {

Result<Contents> read_plan_bytes(std::string_view) { return Result<Contents>::error("not implemented yet"); }
Result<Contents> read_plan_text(std::string_view text) { return read_plan_bytes(text); }

}  // namespace quorvel
