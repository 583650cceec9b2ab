#include "lib/setup.h"

#include <utility>

#include "store/plan_file.h"
#include "store/plan_store.h"

namespace quorvel {

std::string failed_to_setup(std::string_view error) {
  return "Failed to setup app: " + std::string(error);
}

std::string setup_hook_error(std::string_view text) {
  return "error encountered during setup hook: " + std::string(text);
}

Result<std::unique_ptr<PlanStore>> open_plan_store(
    const DataDirResolver& data_dir) {
  using Opened = Result<std::unique_ptr<PlanStore>>;
  Result<std::string> path = plan_file_path(data_dir);
  if (!path.ok()) return Opened::error(path.error());
  PlanFile file(path.value());
  Result<Contents> contents = file.load();
  if (!contents.ok()) return Opened::error(contents.error());
  return std::make_unique<PlanStore>(std::move(file), std::move(contents).value());
}

}  // namespace quorvel
