#ifndef QUORVEL_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define QUORVEL_PLATFORM_WINDOWS_WIDE_TEXT_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace quorvel {

// UTF-8 as the UTF-16 the system's wide calls take.
inline std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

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
