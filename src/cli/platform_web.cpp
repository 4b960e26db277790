// What the command line has of the system in a browser: files in memory
// (files_posix.cpp) and Unicode output.
#include "cli/platform.h"

namespace varo::platform {

bool OutputTakesUtf8() { return true; }

// The page's memory only grows: there is no system to give it back to.
void GiveBackLargeBlocks() {}

// The page's plan is stopped by the page, not by a key.
void EndOnInterrupt() {}

const PlatformWords kWords{
    .display = "page",
    .ascii_default = "where the output is not UTF-8",
    .exit_codes = "1 a frequency or channel refused, or a board unlike its record; 2 a usage\n"
                  "error, links the board does not have or a plan that cannot be read.\n",
    .environment = "In a page the settings screen's Ctrl-P opens the browser's print dialog.\n",
    .not_interactive = "varo: the page has no screen to run in",
};

}  // namespace varo::platform
