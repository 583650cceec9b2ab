#include "store/disk.h"

namespace quorvel {

std::string file_too_large(std::uint64_t size, std::uint64_t limit) {
  return "file is too large to open: " + std::to_string(size) + " bytes (at most " + std::to_string(limit) + ")";
}

std::string not_a_regular_file(const std::string& path) { return path + " is not a regular file"; }

}  // namespace quorvel
