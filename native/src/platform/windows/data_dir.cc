#include "platform/data_dir.h"

#include "platform/windows/wide_text.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace quorvel {

Result<std::string> app_data_dir(std::string_view identifier) {
  PWSTR roaming = nullptr;
  const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming);
  std::string base = SUCCEEDED(found) ? narrow(roaming) : std::string();
  ::CoTaskMemFree(roaming);
  if (base.empty()) return Result<std::string>::error("unknown path");
  if (base.back() != '\\' && base.back() != '/') base += '\\';
  return base + std::string(identifier);
}

}  // namespace quorvel
