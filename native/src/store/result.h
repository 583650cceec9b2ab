#ifndef QUORVEL_STORE_RESULT_H_
#define QUORVEL_STORE_RESULT_H_

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvel {

// Nothing, or a message shown to the user word for word.
class Status {
 public:
  Status() = default;
  static Status error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !message_.has_value(); }
  const std::string& message() const { return *message_; }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}
  std::optional<std::string> message_;
};

// A value, or a message shown to the user word for word.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  static Result error(std::string message) { return Result(ErrorTag{}, std::move(message)); }
  static Result from(Status status) { return error(status.message()); }

  bool ok() const { return state_.index() == 0; }
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_); }
  Status status() const { return ok() ? Status() : Status::error(error()); }

 private:
  struct ErrorTag {};
  Result(ErrorTag, std::string message) : state_(std::in_place_index<1>, std::move(message)) {}
  std::variant<T, std::string> state_;
};

}  // namespace quorvel

#endif  // QUORVEL_STORE_RESULT_H_
