#include "lib/command_context.h"

#include "app_identity.h"
#include "platform/data_dir.h"

namespace quorvel {

Application quorvel_application() {
  return Application{kProductName, kVersion, kIdentifier, [] { return app_data_dir(kIdentifier); }};
}

}  // namespace quorvel
