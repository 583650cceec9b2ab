#ifndef QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_
#define QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_

#include <string>
#include <string_view>

#include "store/json_writer.h"

namespace quorvel::shell {

// Injected at document start into the top frame of the app's own page, with
// the name of the shell it runs in (`shell`, read by the page's header). Each
// call posts {key, request}: the key lives only in this closure, so a call
// that carries it comes from this frame. The answer comes back as the JSON
// text {"ok":…} or {"err":…}, parsed here, so nothing the native side sends
// is ever run as code. A long answer comes in parts (lib/answer_parts.h),
// each asked for with {key, more: token}; answers still settle in the order
// their first replies came.
inline std::string bridge_script(std::string_view key, std::string_view shell_name) {
  std::string name;
  append_json_string(name, shell_name);
  return std::string(R"JS((() => {
  if (window.top !== window || location.protocol !== 'quorvel:' || location.host !== 'localhost') return;
  const key = ')JS") + std::string(key) + R"JS(';
  const channel = window.webkit.messageHandlers.quorvel;
  const post = channel.postMessage.bind(channel);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
  const join = Function.prototype.call.bind(Array.prototype.join);
  const kMore = '\u0001', kLast = '\u0002', kTokenSize = 32;
  const gather = (reply) => {
    if (reply[0] !== kMore) return reply;
    const token = reply.slice(1, 1 + kTokenSize);
    const parts = [reply.slice(1 + kTokenSize)];
    const next = () => post({ key, more: token }).then((part) => {
      if (part[0] === kMore) {
        parts[parts.length] = part.slice(1 + kTokenSize);
        return next();
      }
      if (part[0] !== kLast) return part;
      parts[parts.length] = part.slice(1);
      return join(parts, '');
    });
    return next();
  };
  let tail = Promise.resolve();
  const settle = () => {};
  const internals = Object.freeze({
    shell: )JS" + name + R"JS(,
    invoke(cmd, args) {
      const request = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
      return post({ key, request }).then((text) => {
        const whole = tail.then(() => gather(text));
        tail = whole.then(settle, settle);
        return whole;
      }).then((text) => {
        const reply = parse(text);
        if (hasOwn(reply, 'err')) throw reply.err;
        return reply.ok;
      });
    },
  });
  Object.defineProperty(window, '__QUORVEL_INTERNALS__', { value: internals });
})();)JS";
}

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_
