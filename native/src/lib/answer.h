#ifndef QUORVEL_LIB_ANSWER_H_
#define QUORVEL_LIB_ANSWER_H_

#include <string>
#include <utility>

namespace quorvel {

// The one answer to a command call: compact JSON text on success, or the
// message the page shows word for word. A failure travels to the page as a
// JSON string holding the message.
class Answer {
 public:
  static Answer success(std::string json) { return Answer(true, std::move(json)); }
  static Answer failure(std::string message) { return Answer(false, std::move(message)); }

  bool ok() const { return ok_; }
  // REQUIRES: ok()
  const std::string& json() const { return text_; }
  // REQUIRES: !ok()
  const std::string& message() const { return text_; }

 private:
  Answer(bool ok, std::string text) : ok_(ok), text_(std::move(text)) {}
  bool ok_;
  std::string text_;
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_ANSWER_H_
