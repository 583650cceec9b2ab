#include <gtest/gtest.h>

#include "platform/windows/wide_text.h"
#include "support/child_process.h"

namespace quorvel::testing {
namespace {

// One argument quoted so that the child's CommandLineToArgvW gives it back:
// backslashes count only before a quote, where they are doubled.
void append_quoted(std::wstring& line, const std::wstring& arg) {
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

void close_handle(std::intptr_t& value) {
  if (value != -1) ::CloseHandle(handle_of(value));
  value = -1;
}

// A pipe whose `child_end` the child inherits and whose other end it does not.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Roomy, as on Linux, so a child that writes small reports never waits on the test.
  if (!::CreatePipe(&read_end, &write_end, &inherit, 1 << 16)) return false;
  return ::SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0) != 0;
}

std::string drain(std::intptr_t value) {
  std::string text;
  if (value == -1) return text;
  char buffer[4096];
  DWORD got = 0;
  // A broken pipe is the end: the child has closed its side.
  while (::ReadFile(handle_of(value), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!make_pipe(in_read, in_write, true) || !make_pipe(out_read, out_write, false) ||
      !make_pipe(err_read, err_write, false)) {
    ADD_FAILURE() << "pipe failed";
    ended_ = true;
    return;
  }
  const std::wstring wide_program = widen(program);
  std::wstring line;
  append_quoted(line, wide_program);
  for (const std::string& arg : args) {
    line += L' ';
    append_quoted(line, widen(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION info{};
  // No console: the streams are the pipes, and under wine each console is
  // one more process (conhost) to start and end beside every child.
  if (::CreateProcessW(wide_program.c_str(), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &info)) {
    ::CloseHandle(info.hThread);
    process_ = value_of(info.hProcess);
  } else {
    ADD_FAILURE() << "could not start " << program << " (error " << ::GetLastError() << ")";
    ended_ = true;
  }
  ::CloseHandle(in_read);
  ::CloseHandle(out_write);
  ::CloseHandle(err_write);
  to_ = value_of(in_write);
  from_ = value_of(out_read);
  errors_ = value_of(err_read);
}

ChildProcess::~ChildProcess() {
  close_input();
  kill();
  wait();
  close_handle(from_);
  close_handle(errors_);
  close_handle(process_);
}

void ChildProcess::send(std::string_view text) {
  while (!text.empty() && to_ != -1) {
    DWORD written = 0;
    if (!::WriteFile(handle_of(to_), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return;
      ADD_FAILURE() << "write failed (error " << error << ")";
      return;
    }
    text.remove_prefix(written);
  }
}

void ChildProcess::close_input() { close_handle(to_); }

int ChildProcess::read_byte() {
  unsigned char c;
  DWORD got = 0;
  if (from_ == -1 || !::ReadFile(handle_of(from_), &c, 1, &got, nullptr) || got != 1) return -1;
  return c;
}

std::string ChildProcess::read_line() {
  std::string line;
  for (int c; (c = read_byte()) >= 0;) {
    if (c == '\n') return line;
    line += static_cast<char>(c);
  }
  return line + "<EOF>";
}

std::string ChildProcess::rest_of_output() { return drain(from_); }
std::string ChildProcess::error_output() { return drain(errors_); }

void ChildProcess::kill() {
  if (!ended_) ::TerminateProcess(handle_of(process_), kKilledExitCode);
}

int ChildProcess::wait() {
  if (ended_) return exit_code_;
  ::WaitForSingleObject(handle_of(process_), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(handle_of(process_), &code);
  ended_ = true;
  exit_code_ = static_cast<int>(code);
  return exit_code_;
}

std::string test_bin_dir() {
  wchar_t buffer[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const std::string self = narrow(std::wstring_view(buffer, n));
  return self.substr(0, self.find_last_of("\\/"));
}

std::string program_file(std::string_view name) { return std::string(name) + ".exe"; }

}  // namespace quorvel::testing
