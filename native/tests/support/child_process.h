#ifndef QUORVEL_TESTS_SUPPORT_CHILD_PROCESS_H_
#define QUORVEL_TESTS_SUPPORT_CHILD_PROCESS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::testing {

// The exit code wait() answers for a process that kill() ended.
inline constexpr int kKilledExitCode = 137;

// Another program with its three standard streams piped to the test. It
// inherits the test's environment (change it with ScopedEnv). A failure to
// start, or of a pipe, is a test failure; the process then reads as one that
// wrote nothing and exited with -1.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args);
  // Ends the process unless the test has waited for it, so that none
  // outlives its test, not even after a failed assertion.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // To its standard input. A process that has gone already is no failure:
  // what it wrote tells the rest.
  void send(std::string_view text);
  void close_input();

  // One line of its standard output without the line break; blocks until the
  // process writes it. "<EOF>" is appended when the output ends first.
  std::string read_line();
  // One byte of its standard output; -1 at its end.
  int read_byte();
  // The rest of standard output, or of standard error, up to its end.
  std::string rest_of_output();
  std::string error_output();

  // Ends it at once, as a crash would.
  void kill();
  // Its exit code, once it has ended; kKilledExitCode after kill().
  int wait();

 private:
  // Both ends of every pipe are plain integers here (file descriptors, or
  // Windows handles as integers) so that this header includes no system one.
  std::intptr_t process_ = -1;
  std::intptr_t to_ = -1, from_ = -1, errors_ = -1;
  int exit_code_ = -1;
  bool ended_ = false;
};

// The folder of the running test executable, where CMake puts the test
// helper programs beside it.
std::string test_bin_dir();

// The name of a program as the system spells it ("x.exe" on Windows).
std::string program_file(std::string_view name);

}  // namespace quorvel::testing

#endif  // QUORVEL_TESTS_SUPPORT_CHILD_PROCESS_H_
