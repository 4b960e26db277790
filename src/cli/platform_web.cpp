// What the command line has of the system in a browser: files in memory
// (files_posix.cpp), Unicode output, and no other programs to run.
#include "cli/platform.h"

namespace varo::platform {

bool OutputTakesUtf8() { return true; }

CommandRun RunWithInput(const std::vector<std::string>&, std::string_view) { return {}; }

std::vector<std::string> ShellCommand(const std::string&) { return {}; }

bool OnPath(const std::string&) { return false; }

}  // namespace varo::platform
