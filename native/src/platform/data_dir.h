#ifndef QUORVEL_PLATFORM_DATA_DIR_H_
#define QUORVEL_PLATFORM_DATA_DIR_H_

#include <string>
#include <string_view>

#include "store/result.h"

namespace quorvel {

// The per-user application data directory joined with `identifier`: on Linux
// $XDG_DATA_HOME, else $HOME/.local/share; on Windows the roaming application
// data folder. Fails with "unknown path" when the system gives no base.
// Nothing is created.
Result<std::string> app_data_dir(std::string_view identifier);

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_DATA_DIR_H_
