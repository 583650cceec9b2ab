#ifndef QUORVEL_LIB_ANSWER_PARTS_H_
#define QUORVEL_LIB_ANSWER_PARTS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

// Hands a long answer to the page in parts the page asks for one at a time,
// so the event loop paints and takes input between them: a browser view
// turns a reply into a script value on the loop's thread, and a 27 MB answer
// held the window for ~150 ms in one piece.
//
// A reply is the answer's text whole when it fits in one part. Otherwise each
// part is kMore, the answer's 32-character token and the next stretch of text
// while more follows, then kLast and the rest. Answers are JSON, which never
// begins with either mark. Parts end between characters, never inside one.
namespace quorvel {

class AnswerParts {
 public:
  static constexpr char kMore = '\x01';
  static constexpr char kLast = '\x02';
  static constexpr std::size_t kTokenSize = 32;
  static constexpr std::size_t kDefaultPartSize = std::size_t{2} << 20;

  explicit AnswerParts(std::size_t part_size = kDefaultPartSize) : part_size_(part_size) {}

  // The reply for `answer`: the answer itself, or its first part, the rest held.
  std::string first(std::string answer);
  // The next part of the held answer with `token`, or none when none is held.
  std::optional<std::string> next(const std::string& token);
  // Lets go of every held answer (the page that would ask for them is gone).
  void clear() { held_.clear(); }
  std::size_t held() const { return held_.size(); }

 private:
  struct Held {
    std::string text;
    std::size_t at = 0;
  };

  std::string part_of(const std::string& token, Held& held);

  std::size_t part_size_;
  std::unordered_map<std::string, Held> held_;
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_ANSWER_PARTS_H_
