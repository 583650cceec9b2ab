// quorvel: the desktop program. Command-line arguments are ignored.
#include "shell/packaged_page.h"
#include "shell/program.h"

int main() { return quorvel::shell::run({quorvel::shell::kPackagedPage, false, ""}); }
