#ifndef QUORVEL_TESTS_SUPPORT_TEMP_DIR_H_
#define QUORVEL_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quorvel::testing {

// The tests write every path as UTF-8 text; std::filesystem reads a plain
// string in the ANSI code page on Windows, so paths are handed over as UTF-8.
inline std::filesystem::path fs_path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// A fresh directory under the system's temporary folder, removed with its
// contents at the end of the test. Its path is written with "/" on every
// system (Windows takes it too), so that expected texts are written one way;
// backslashed paths are the path tables' business.
class TempDir {
 public:
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random(seed());
    // create_directory answers false for a name that exists, so two tests
    // that draw the same name never share a folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("quorvel-test-" + std::to_string(random() % 1000000000));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = utf8_of(candidate);
        return;
      }
    }
    ADD_FAILURE() << "could not create a temporary folder in " << utf8_of(base);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(fs_path(path_), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(fs_path(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(fs_path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(fs_path(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quorvel::testing

#endif  // QUORVEL_TESTS_SUPPORT_TEMP_DIR_H_
