#ifndef QUORVEL_LIB_SETUP_H_
#define QUORVEL_LIB_SETUP_H_

#include <memory>
#include <string>
#include <string_view>

#include "store/plan_file.h"
#include "store/result.h"

namespace quorvel {

class PlanStore;

// The process's exit code after any start-up failure.
inline constexpr int kSetupFailureExitCode = 101;

// "Failed to setup app: {error}"
std::string failed_to_setup(std::string_view error);
// "error encountered during setup hook: {text}", for a failed setup step.
std::string setup_hook_error(std::string_view text);

// The setup step's store work: resolves and creates the data directory,
// loads "plan.json" from it (a missing file is an empty plan; nothing is
// written) and builds the store. Fails with plan_file_path's or the load's
// text.
Result<std::unique_ptr<PlanStore>> open_plan_store(
    const DataDirResolver& data_dir);

}  // namespace quorvel

#endif  // QUORVEL_LIB_SETUP_H_
