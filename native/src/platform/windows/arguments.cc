#include "platform/arguments.h"

#include "platform/windows/wide_text.h"

#include <shellapi.h>

namespace quorvel {

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace quorvel
