#include "lib/runner.h"

#include <istream>
#include <ostream>

#include "store/json_value.h"
#include "store/json_writer.h"

namespace quorvel {
namespace {

std::string error_line(std::string_view message) {
  std::string line = "{\"err\":";
  append_json_string(line, message);
  line += '}';
  return line;
}

Answer invalid_request(std::string_view why) { return Answer::failure("invalid request: " + std::string(why)); }

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The command's answer, or the runner's own refusal of a line that is not a request.
Answer answer_request(std::string_view line, const CallCommand& call) {
  Result<JsonValue> request = parse_json_value(line);
  if (!request.ok()) return invalid_request(request.error());
  if (!request.value().is_object()) {
    return invalid_request("expected an object {\"cmd\": NAME, \"args\": {...}}");
  }
  const JsonValue* name = request.value().find("cmd");
  if (name == nullptr || !name->is_string()) return invalid_request("\"cmd\" must be a command name as a string");

  static const JsonValue kNoArgs{JsonValue::Object{}};
  const JsonValue* args = request.value().find("args");
  return call(name->as_string(), Payload(args != nullptr ? *args : kNoArgs));
}

}  // namespace

std::string answer_request_line(std::string_view line, const CallCommand& call) {
  const Answer answer = answer_request(line, call);
  if (!answer.ok()) return error_line(answer.message());
  return "{\"ok\":" + answer.json() + "}";
}

void serve_requests(std::istream& in, std::ostream& out, const CallCommand& call) {
  std::string line;
  while (std::getline(in, line)) {
    if (is_blank(line)) continue;
    const Answer answer = answer_request(line, call);
    // Results run to megabytes (every snapshot's plan); written in place, not copied into a line.
    if (answer.ok()) {
      out << "{\"ok\":" << answer.json() << "}\n";
    } else {
      out << error_line(answer.message()) << '\n';
    }
    out.flush();
  }
}

}  // namespace quorvel
