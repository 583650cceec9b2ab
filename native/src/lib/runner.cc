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

std::string invalid_request(std::string_view why) { return error_line("invalid request: " + std::string(why)); }

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string answer_request_line(std::string_view line, const CallCommand& call) {
  Result<JsonValue> request = parse_json_value(line);
  if (!request.ok()) return invalid_request(request.error());
  if (!request.value().is_object()) {
    return invalid_request("expected an object {\"cmd\": NAME, \"args\": {...}}");
  }
  const JsonValue* name = request.value().find("cmd");
  if (name == nullptr || !name->is_string()) return invalid_request("\"cmd\" must be a command name as a string");

  static const JsonValue kNoArgs{JsonValue::Object{}};
  const JsonValue* args = request.value().find("args");
  const Answer answer = call(name->as_string(), Payload(args != nullptr ? *args : kNoArgs));
  if (!answer.ok()) return error_line(answer.message());
  std::string out;
  out.reserve(answer.json().size() + 7);
  out += "{\"ok\":";
  out += answer.json();
  out += '}';
  return out;
}

void serve_requests(std::istream& in, std::ostream& out, const CallCommand& call) {
  std::string line;
  while (std::getline(in, line)) {
    if (is_blank(line)) continue;
    out << answer_request_line(line, call) << '\n' << std::flush;
  }
}

}  // namespace quorvel
