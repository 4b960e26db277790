#pragma once

#include <string>
#include <vector>

namespace varo {

// The whole program as its command line asks, arguments[0] being its name;
// returns the exit code. main calls it, and so does a host that runs a
// command inside the same process (the page's plans).
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace varo
