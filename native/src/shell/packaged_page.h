#ifndef QUORVEL_SHELL_PACKAGED_PAGE_H_
#define QUORVEL_SHELL_PACKAGED_PAGE_H_

#include <cstddef>

#include "shell/packaged_files.h"

// Generated at build time from the page's build (web/dist) and the icons.
namespace quorvel::shell {

extern const PackagedFiles kPackagedPage;

// The window icon: 32 x 32 straight RGBA.
extern const unsigned char kWindowIcon[];
extern const std::size_t kWindowIconSize;

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_PACKAGED_PAGE_H_
