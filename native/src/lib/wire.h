#ifndef QUORVEL_LIB_WIRE_H_
#define QUORVEL_LIB_WIRE_H_

#include <iosfwd>
#include <string>
#include <string_view>

#include "lib/answer.h"
#include "store/json_value.h"
#include "store/result.h"

// The wire form of a page's call and of its answer, the same in the window
// and in the headless runner: the request is the JSON text
// {"cmd": NAME, "args": {...}}, the answer {"ok": RESULT} or {"err": MESSAGE}.
namespace quorvel {

struct Request {
  std::string cmd;
  JsonValue args;  // an empty object when the request has none
};

// Fails with one of the "invalid request: …" texts: the JSON reader's
// message, or that the text is no object, or that "cmd" is no string.
Result<Request> parse_request(std::string_view text);

// "invalid request: {why}"
std::string invalid_request(std::string_view why);
// For a call whose payload is not text at all.
std::string request_not_text();

// {"ok":RESULT} or {"err":"MESSAGE"}, the message escaped as a JSON string.
std::string envelope(const Answer& answer);
// The same, written in place: results run to megabytes.
void write_envelope(std::ostream& out, const Answer& answer);

}  // namespace quorvel

#endif  // QUORVEL_LIB_WIRE_H_
