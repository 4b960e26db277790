// The help's platform words on Windows: none of a POSIX system's.
#include "help_platform.h"

namespace varo::testing {

const PlatformHelp& ThisPlatformHelp() {
    static const PlatformHelp help{
        "packaging/windows/README.txt",
        {"NO_COLOR", "VARO_PRINT", "130", "131", "links the board does not have"},
        {"\\blp\\b", "man varo", "[Tt]erminal", "\\bTERM\\b", "ESCDELAY", "LC_ALL", "LANG", "ssh", "/usr", "\\bsh\\b",
         "Ctrl-Z", "locale"},
    };
    return help;
}

}  // namespace varo::testing
