#ifndef QUORVEL_LIB_RUNNER_H_
#define QUORVEL_LIB_RUNNER_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "lib/answer.h"
#include "lib/args.h"

// The line protocol of the headless command runner: one request a line, one
// answer a line, in the wire form of lib/wire.h.
namespace quorvel {

// Answers one named call completely, unknown names included.
using CallCommand = std::function<Answer(std::string_view name, const Payload& args)>;

// The answer line for one request line, without its line break. A line that
// is not a request is answered with parse_request's "invalid request: …"
// error; `call` is not reached then.
std::string answer_request_line(std::string_view line, const CallCommand& call);

// Serves `in` line by line until its end, one at a time, flushing each
// answer line. Blank lines are skipped.
void serve_requests(std::istream& in, std::ostream& out, const CallCommand& call);

}  // namespace quorvel

#endif  // QUORVEL_LIB_RUNNER_H_
