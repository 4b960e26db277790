// What the help and the documents of the platform under test must say,
// and the other platforms' words they must not.
#pragma once

#include <string>
#include <vector>

namespace varo::testing {

struct PlatformHelp {
    std::string readme;                  // the README its users get, from the source's root
    std::vector<std::string> named;      // in the help, the man page and that README
    std::vector<std::string> not_named;  // in the help and the messages (regular expressions)
};

const PlatformHelp& ThisPlatformHelp();

}  // namespace varo::testing
