#include "lib/answer_parts.h"

#include <utility>

#include "lib/app_page.h"

namespace quorvel {
namespace {

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string AnswerParts::first(std::string answer) {
  if (answer.size() <= part_size_) return answer;
  std::string token = new_bridge_key();
  Held& held = held_[token];
  held.text = std::move(answer);
  return part_of(token, held);
}

std::optional<std::string> AnswerParts::next(const std::string& token) {
  auto found = held_.find(token);
  if (found == held_.end()) return std::nullopt;
  std::string part = part_of(token, found->second);
  if (part.front() == kLast) held_.erase(found);
  return part;
}

std::string AnswerParts::part_of(const std::string& token, Held& held) {
  const std::string& text = held.text;
  const std::size_t left = text.size() - held.at;
  std::string part;
  if (left <= part_size_) {
    part.reserve(1 + left);
    part += kLast;
    part.append(text, held.at, left);
    held.at = text.size();
    return part;
  }
  std::size_t end = held.at + part_size_;
  while (end > held.at + 1 && continues_character(text[end])) --end;
  part.reserve(1 + token.size() + (end - held.at));
  part += kMore;
  part += token;
  part.append(text, held.at, end - held.at);
  held.at = end;
  return part;
}

}  // namespace quorvel
