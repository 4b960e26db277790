// The help's platform words in a browser page: no other program to run.
#include "help_platform.h"

namespace varo::testing {

const PlatformHelp& ThisPlatformHelp() {
    static const PlatformHelp help{
        "README.md",
        {"links the board does not have"},
        {"\\blp\\b", "man varo", "ssh", "TERM"},
    };
    return help;
}

}  // namespace varo::testing
