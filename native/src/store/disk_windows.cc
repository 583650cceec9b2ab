#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "store/disk.h"

namespace quorvel {
namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

std::string last_error_text() { return os_error_text(static_cast<int>(::GetLastError())); }

// Closes on every path out of the caller.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

bool is_dir(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Status make_dirs(const std::string& dir) {
  const std::wstring wide = widen(dir);
  if (dir.empty() || is_dir(wide)) return Status();
  if (::CreateDirectoryW(wide.c_str(), nullptr)) return Status();
  DWORD error = ::GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const std::size_t end = dir.find_last_not_of("/\\");
    const std::size_t slash = end == std::string::npos ? std::string::npos : dir.find_last_of("/\\", end);
    if (slash != std::string::npos && slash > 0) {
      Status parent = make_dirs(dir.substr(0, slash));
      if (!parent.ok()) return parent;
      if (::CreateDirectoryW(wide.c_str(), nullptr)) return Status();
      error = ::GetLastError();
    }
  }
  if (is_dir(wide)) return Status();
  return Status::error(os_error_text(static_cast<int>(error)));
}

bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsDisk final : public Disk {
 public:
  std::optional<WriteFailure> write_file(const std::string& path,
                                         std::span<const std::string_view> pieces) override {
    Handle file(::CreateFileW(widen(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) return WriteFailure{WriteStep::kCreate, last_error_text()};
    for (std::string_view bytes : pieces) {
      while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) {
          return WriteFailure{WriteStep::kWrite, last_error_text()};
        }
        if (written == 0) return WriteFailure{WriteStep::kWrite, "failed to write whole buffer"};
        bytes.remove_prefix(written);
      }
    }
    if (!::FlushFileBuffers(file.get())) return WriteFailure{WriteStep::kFlush, last_error_text()};
    return std::nullopt;
  }

  Status rename(const std::string& from, const std::string& to) override {
    const std::wstring source = widen(from), target = widen(to);
    // Write-through: the rename is on the disk when this returns.
    const auto move = [&] {
      return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    };
    if (move()) return Status();
    DWORD error = ::GetLastError();
    // Windows replaces no file with the read-only attribute, where POSIX
    // replaces whatever stands at the target, and no retry would change
    // that: the attribute goes, the file stays whole until it is replaced,
    // and it gets the attribute back when the rename still fails.
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = ::GetFileAttributesW(target.c_str());
      const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY &&
          ::SetFileAttributesW(target.c_str(), writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL)) {
        if (move()) return Status();
        error = ::GetLastError();
        ::SetFileAttributesW(target.c_str(), attributes);
      }
    }
    return Status::error(os_error_text(static_cast<int>(error)));
  }

  Status rename_new(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING an existing `to` fails the move.
    if (::MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH)) return Status();
    return Status::error(last_error_text());
  }

  void sync_dir(const std::string&) override {}

  void remove(const std::string& path) override { ::DeleteFileW(widen(path).c_str()); }

  void sleep_ms(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }

  Result<std::optional<std::string>> read_file(const std::string& path, std::uint64_t limit) override {
    using Answer = Result<std::optional<std::string>>;
    Handle file(::CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.ok()) {
      const DWORD error = ::GetLastError();
      if (is_not_found(error)) return Answer(std::nullopt);
      return Answer::error(os_error_text(static_cast<int>(error)));
    }
    // A pipe or a device (CON, COM1) would wait for input or never end; a
    // folder cannot be opened this way and has failed above.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Answer::error(not_a_regular_file(path));
    std::string bytes;
    LARGE_INTEGER size;
    if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
      if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        return Answer::error(file_too_large(static_cast<std::uint64_t>(size.QuadPart), limit));
      }
      bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    char buffer[1 << 16];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return Answer::error(last_error_text());
      if (got == 0) break;
      bytes.append(buffer, got);
      if (bytes.size() > limit) return Answer::error(file_too_large(bytes.size(), limit));
    }
    return Answer(std::move(bytes));
  }

  Status create_dirs(const std::string& dir) override { return make_dirs(dir); }

  Result<std::vector<std::string>> list_dir(const std::string& dir) override {
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW(widen(dir + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return Result<std::vector<std::string>>::error(last_error_text());
    std::vector<std::string> names;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const int size = ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                             nullptr, nullptr);
      std::string utf8(static_cast<std::size_t>(size), '\0');
      ::WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), size, nullptr,
                            nullptr);
      names.push_back(std::move(utf8));
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
  }
};

}  // namespace

std::string os_error_text(int error_number) {
  wchar_t* message = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text;
  if (length > 0) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    ::WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  }
  ::LocalFree(message);
  if (text.empty()) text = "Unknown error " + std::to_string(error_number);
  return text + " (os error " + std::to_string(error_number) + ")";
}

Disk& real_disk() {
  static WindowsDisk disk;
  return disk;
}

}  // namespace quorvel
