#ifndef QUORVEL_SHELL_PACKAGED_FILES_H_
#define QUORVEL_SHELL_PACKAGED_FILES_H_

#include <cstddef>
#include <string_view>

namespace quorvel::shell {

// One file of the page, carried inside the program.
struct PackagedFile {
  std::string_view path;          // as the page requests it: "/index.html"
  std::string_view content_type;  // "text/javascript", "text/css", ...
  const unsigned char* data;
  std::size_t size;
};

// A table of packaged files, generated at build time from the page's build.
struct PackagedFiles {
  const PackagedFile* files;
  std::size_t count;

  // The file served under `path`, or null.
  const PackagedFile* find(std::string_view path) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (files[i].path == path) return &files[i];
    }
    return nullptr;
  }
};

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_PACKAGED_FILES_H_
