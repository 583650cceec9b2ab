#ifndef QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_
#define QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_

namespace quorvel::shell {

// Injected at document start into the top frame of the app's own page. The
// answer comes back as the JSON text {"ok":…} or {"err":"…"}, parsed here, so
// nothing the native side sends is ever run as code.
inline constexpr char kBridgeScript[] = R"JS((() => {
  if (window.top !== window || location.protocol !== 'quorvel:' || location.host !== 'localhost') return;
  const channel = window.webkit.messageHandlers.quorvel;
  const post = channel.postMessage.bind(channel);
  const internals = Object.freeze({
    invoke(cmd, args) {
      return post(JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args })).then((text) => {
        const reply = JSON.parse(text);
        if (Object.prototype.hasOwnProperty.call(reply, 'err')) throw reply.err;
        return reply.ok;
      });
    },
  });
  Object.defineProperty(window, '__QUORVEL_INTERNALS__', { value: internals });
})();)JS";

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_GTK_BRIDGE_SCRIPT_H_
