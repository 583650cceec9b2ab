#ifndef QUORVEL_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define QUORVEL_PLATFORM_WINDOWS_WIDE_TEXT_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace quorvel {

// The system's UTF-16 text as the UTF-8 the rest of the program works in.
inline std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace quorvel

#endif  // QUORVEL_PLATFORM_WINDOWS_WIDE_TEXT_H_
