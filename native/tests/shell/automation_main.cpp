// quorvel-automation: the program as shipped, except that a WebDriver session
// (WebKitWebDriver) may take over its window. Used by the end-to-end tests only.
#include "shell/packaged_page.h"
#include "shell/program.h"

int main() { return quorvel::shell::run({quorvel::shell::kPackagedPage, true}); }
