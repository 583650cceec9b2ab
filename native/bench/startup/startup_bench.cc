// Start-up of the real program against a bare WebKitGTK window showing a
// static page served the same way: time from spawning the process to the
// first paint of the page, and the resident memory of the program and its
// web processes once it has settled. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/startup_bench
// QUORVEL_BENCH_PLAN=/some/plan.json starts the program on that plan.
// First paint: the first moment from which a pixel of the page's own
// background (8, 8) keeps the colour it has at the end.
#include <benchmark/benchmark.h>
// After benchmark: Xlib's macros would break C++ headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a start may take to map its window, and how long the window is
// watched from then on. A fixed watch from the spawn lost starts that mapped
// late on a loaded machine: they ended with no sample at all.
constexpr auto kMapTimeout = std::chrono::seconds(30);
constexpr auto kObserve = std::chrono::milliseconds(4000);

long pid_of(::Display* d, ::Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// The mapped top-level window of `pid` at the configured size, or 0.
::Window find_window(::Display* d, pid_t pid) {
  ::Window root_out, parent, *children = nullptr;
  unsigned int n = 0;
  ::Window found = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root_out, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && found == 0; ++i) {
      XWindowAttributes a;
      if (pid_of(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable &&
          a.width == 900 && a.height == 640) {
        found = children[i];
      }
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

unsigned long pixel_at(::Display* d, ::Window w, int x, int y) {
  XImage* image = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0ul;
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

// Resident memory in KiB of `pid` and every process below it.
long tree_rss_kib(pid_t pid) {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, long> rss;
  DIR* proc = opendir("/proc");
  while (dirent* e = proc != nullptr ? readdir(proc) : nullptr) {
    const pid_t p = static_cast<pid_t>(std::atoi(e->d_name));
    if (p <= 0) continue;
    std::ifstream status("/proc/" + std::string(e->d_name) + "/status");
    std::string line;
    pid_t ppid = 0;
    long kib = 0;
    while (std::getline(status, line)) {
      if (line.rfind("PPid:", 0) == 0) ppid = static_cast<pid_t>(std::atol(line.c_str() + 5));
      if (line.rfind("VmRSS:", 0) == 0) kib = std::atol(line.c_str() + 6);
    }
    children[ppid].push_back(p);
    rss[p] = kib;
  }
  if (proc != nullptr) closedir(proc);
  long total = 0;
  std::vector<pid_t> todo = {pid};
  while (!todo.empty()) {
    const pid_t p = todo.back();
    todo.pop_back();
    total += rss[p];
    for (pid_t c : children[p]) todo.push_back(c);
  }
  return total;
}

struct Run {
  double mapped_s = -1;  // the window first seen mapped at its size
  double first_paint_s = -1;
  long rss_kib = 0;
};

Run run_once(const std::string& program) {
  Run out;
  // Windows come and go while we look; a vanished one is no error.
  XSetErrorHandler(+[](::Display*, XErrorEvent*) { return 0; });
  ::Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return out;
  char tmpl[] = "/tmp/quorvel-bench-XXXXXX";
  const fs::path base = mkdtemp(tmpl);
  // QUORVEL_BENCH_PLAN names a plan.json to start from; by default the plan is empty.
  if (const char* plan = std::getenv("QUORVEL_BENCH_PLAN")) {
    fs::create_directories(base / "data" / "com.quorvel.app");
    fs::copy_file(plan, base / "data" / "com.quorvel.app" / "plan.json");
  }
  std::vector<std::string> env_strings = {"XDG_DATA_HOME=" + (base / "data").string(),
                                          "XDG_CACHE_HOME=" + (base / "cache").string()};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("XDG_CACHE_HOME=", 0) != 0) env_strings.push_back(entry);
  }
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, env.data()) != 0) return out;

  std::vector<std::pair<double, unsigned long>> samples;
  ::Window w = 0;
  auto mapped = start;
  for (;;) {
    const auto now = Clock::now();
    if (w == 0 ? now - start > kMapTimeout : now - mapped > kObserve) break;
    if (w == 0 && (w = find_window(d, pid)) != 0) {
      mapped = now;
      out.mapped_s = std::chrono::duration<double>(now - start).count();
    }
    if (w != 0) {
      const double t = std::chrono::duration<double>(Clock::now() - start).count();
      samples.emplace_back(t, pixel_at(d, w, 8, 8));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.rss_kib = tree_rss_kib(pid);
  if (!samples.empty()) {
    const unsigned long final_pixel = samples.back().second;
    std::size_t i = samples.size();
    while (i > 0 && samples[i - 1].second == final_pixel) --i;
    out.first_paint_s = samples[i].first;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  fs::remove_all(base);
  return out;
}

// One repetition: a bare start, then ours, so both meet the same load of a
// shared machine; the time is ours, "vs_bare" the ratio of the two.
void BM_StartupAgainstBare(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  // QUORVEL_BENCH_PROGRAM times another build of the program.
  const char* other = std::getenv("QUORVEL_BENCH_PROGRAM");
  const std::string program = other != nullptr ? other : QUORVEL_PROGRAM;
  for (auto _ : state) {
    const Run bare = run_once(QUORVEL_BARE_PROGRAM);
    const Run ours = run_once(program);
    if (bare.mapped_s < 0 || ours.mapped_s < 0) {
      state.SkipWithError("the window was never mapped");
      return;
    }
    state.SetIterationTime(ours.first_paint_s);
    state.counters["bare_ms"] = bare.first_paint_s * 1000.0;
    state.counters["vs_bare"] = ours.first_paint_s / bare.first_paint_s;
    state.counters["mapped_ms"] = ours.mapped_s * 1000.0;
    state.counters["rss_MiB"] = static_cast<double>(ours.rss_kib) / 1024.0;
    state.counters["bare_rss_MiB"] = static_cast<double>(bare.rss_kib) / 1024.0;
  }
}

double min_of(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double max_of(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Fifteen pairs of starts: the median and the range.
BENCHMARK(BM_StartupAgainstBare)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
