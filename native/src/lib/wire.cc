#include "lib/wire.h"

#include <ostream>

#include "store/json_writer.h"

namespace quorvel {
namespace {

constexpr char kShape[] = "{\"cmd\": NAME, \"args\": {...}}";

std::string error_json(std::string_view message) {
  std::string out;
  append_json_string(out, message);
  return out;
}

}  // namespace

std::string invalid_request(std::string_view why) { return "invalid request: " + std::string(why); }

std::string request_not_text() { return invalid_request(std::string("expected the JSON text of an object ") + kShape); }

Result<Request> parse_request(std::string_view text) {
  Result<JsonValue> value = parse_json_value(text);
  if (!value.ok()) return Result<Request>::error(invalid_request(value.error()));
  if (!value.value().is_object()) {
    return Result<Request>::error(invalid_request(std::string("expected an object ") + kShape));
  }
  const JsonValue* cmd = value.value().find("cmd");
  if (cmd == nullptr || !cmd->is_string()) {
    return Result<Request>::error(invalid_request("\"cmd\" must be a command name as a string"));
  }
  const JsonValue* args = value.value().find("args");
  return Request{cmd->as_string(), args != nullptr ? *args : JsonValue(JsonValue::Object{})};
}

std::string envelope(const Answer& answer) {
  std::string out;
  if (answer.ok()) {
    out.reserve(answer.json().size() + 7);
    out += "{\"ok\":";
    out += answer.json();
  } else {
    out += "{\"err\":";
    append_json_string(out, answer.message());
  }
  out += '}';
  return out;
}

void write_envelope(std::ostream& out, const Answer& answer) {
  if (answer.ok()) {
    out << "{\"ok\":" << answer.json() << '}';
  } else {
    out << "{\"err\":" << error_json(answer.message()) << '}';
  }
}

}  // namespace quorvel
