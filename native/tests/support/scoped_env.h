#ifndef QUORVEL_TESTS_SUPPORT_SCOPED_ENV_H_
#define QUORVEL_TESTS_SUPPORT_SCOPED_ENV_H_

#include <cstdlib>
#include <optional>
#include <string>

namespace quorvel::testing {

// Sets or clears one environment variable for the length of a scope; child
// processes started meanwhile inherit it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const char* value) {
#ifdef _WIN32
    // An empty value removes the variable there; Windows has no empty ones.
    ::_putenv_s(name_.c_str(), value ? value : "");
#else
    if (value) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace quorvel::testing

#endif  // QUORVEL_TESTS_SUPPORT_SCOPED_ENV_H_
