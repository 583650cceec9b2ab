// quorvel-automation: the program as shipped, except that a WebDriver session
// (WebKitWebDriver) may take over its window. Used by the end-to-end tests and
// the window benchmark only. From the environment:
//   QUORVEL_TEST_SCRIPT  a script run in the page after the bridge, before the page's own
//   QUORVEL_OPEN_LINKS   when "1", web links are handed to the desktop as the shipped program does
//   QUORVEL_LOOP_PROBE   a file that gets a line "{end} {gap}" (monotonic milliseconds) for
//                        each stretch longer than 10 ms in which the event loop ran nothing else
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "shell/packaged_page.h"
#include "shell/program.h"

namespace {

struct Probe {
  std::FILE* out;
  gint64 last_us;
};

// A tick every millisecond: a late tick means the loop's thread was busy.
void start_loop_probe(const char* path) {
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  auto* probe = new Probe{out, g_get_monotonic_time()};
  g_timeout_add_full(G_PRIORITY_HIGH, 1,
                     +[](gpointer data) -> gboolean {
                       auto* p = static_cast<Probe*>(data);
                       const gint64 now = g_get_monotonic_time();
                       if (now - p->last_us > 10000) {
                         std::fprintf(p->out, "%.3f %.3f\n", now / 1000.0, (now - p->last_us) / 1000.0);
                         std::fflush(p->out);
                       }
                       p->last_us = now;
                       return G_SOURCE_CONTINUE;
                     },
                     probe, nullptr);
}

}  // namespace

int main() {
  if (const char* probe = std::getenv("QUORVEL_LOOP_PROBE")) start_loop_probe(probe);
  const char* script = std::getenv("QUORVEL_TEST_SCRIPT");
  const char* open_links = std::getenv("QUORVEL_OPEN_LINKS");
  return quorvel::shell::run({quorvel::shell::kPackagedPage, true, script != nullptr ? script : "",
                              open_links != nullptr && std::string_view(open_links) == "1"});
}
