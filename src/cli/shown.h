#pragma once

#include <string>
#include <string_view>

namespace varo {

// A value from the command line or a file as a message shows it: cut
// short, control bytes escaped, so it cannot move the terminal's cursor.
std::string Shown(std::string_view value);

}  // namespace varo
