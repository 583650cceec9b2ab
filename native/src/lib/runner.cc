#include "lib/runner.h"

#include <istream>
#include <ostream>

#include "lib/wire.h"

namespace quorvel {
namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

Answer answer_request(std::string_view line, const CallCommand& call) {
  auto request = parse_request(line);
  if (!request.ok()) return Answer::failure(request.error());
  return call(request.value().cmd, Payload(request.value().args));
}

}  // namespace

std::string answer_request_line(std::string_view line, const CallCommand& call) {
  return envelope(answer_request(line, call));
}

void serve_requests(std::istream& in, std::ostream& out, const CallCommand& call) {
  std::string line;
  while (std::getline(in, line)) {
    if (is_blank(line)) continue;
    write_envelope(out, answer_request(line, call));
    out << '\n';
    out.flush();
  }
}

}  // namespace quorvel
