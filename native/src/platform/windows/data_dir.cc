#include "platform/data_dir.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace quorvel {
namespace {

std::string narrow(const wchar_t* wide) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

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
