// The help's platform words on POSIX terminals.
#include "help_platform.h"

namespace varo::testing {

const PlatformHelp& ThisPlatformHelp() {
    static const PlatformHelp help{
        "README.md",
        {"TERM", "NO_COLOR", "ESCDELAY", "VARO_PRINT", "LC_ALL", "130", "128", "links the board does not have"},
        {"\\bcmd\\b", "README\\.txt", "Ctrl-Break", "console"},
    };
    return help;
}

}  // namespace varo::testing
