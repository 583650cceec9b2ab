// The crash test's child: loads the plan at argv[1], then saves it over and
// over until it is killed, writing "r" once loaded and "s" after each save.
// Titles carry argv[2], so that each run's saves differ from the last run's.
#include <cstdio>
#include <string>
#include <utility>

#include "store/plan_file.h"
#include "store/plan_store.h"

int main(int argc, char** argv) {
  using namespace quorvel;
  if (argc != 3) return 1;
  PlanFile file(argv[1]);
  Result<Contents> loaded = file.load();
  if (!loaded.ok()) return 2;
  PlanStore store(std::move(file), std::move(loaded.value()));
  std::fputc('r', stdout);
  std::fflush(stdout);
  for (unsigned long long k = 0;; ++k) {
    const std::string title = std::string("run ") + argv[2] + " save " + std::to_string(k);
    if (!store.update_node(1, title, {"dev"}, 1.5, std::nullopt, std::nullopt).ok()) return 3;
    std::fputc('s', stdout);
    std::fflush(stdout);
  }
}
