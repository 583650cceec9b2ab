#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <gtest/gtest.h>

#include "support/child_process.h"

extern char** environ;

namespace quorvel::testing {
namespace {

void close_fd(std::intptr_t& fd) {
  if (fd >= 0) ::close(static_cast<int>(fd));
  fd = -1;
}

std::string drain(std::intptr_t fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(static_cast<int>(fd), buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
  // A process that has exited closed its input; writing to it must not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    ended_ = true;
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> strings = {program};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "could not start " << program;
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  process_ = pid;
  ended_ = pid < 0;
  to_ = in[1];
  from_ = out[0];
  errors_ = err[0];
}

ChildProcess::~ChildProcess() {
  close_input();
  kill();
  wait();
  close_fd(from_);
  close_fd(errors_);
}

void ChildProcess::send(std::string_view text) {
  while (!text.empty() && to_ >= 0) {
    const ssize_t n = ::write(static_cast<int>(to_), text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) return;
    if (n <= 0) {
      ADD_FAILURE() << "write failed";
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ChildProcess::close_input() { close_fd(to_); }

int ChildProcess::read_byte() {
  unsigned char c;
  for (;;) {
    if (from_ < 0) return -1;
    const ssize_t n = ::read(static_cast<int>(from_), &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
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
  if (!ended_) ::kill(static_cast<pid_t>(process_), SIGKILL);
}

int ChildProcess::wait() {
  if (ended_) return exit_code_;
  int status = 0;
  while (::waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_code_;
}

std::string test_bin_dir() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  std::string self = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  return self.substr(0, self.rfind('/'));
}

std::string program_file(std::string_view name) { return std::string(name); }

}  // namespace quorvel::testing
