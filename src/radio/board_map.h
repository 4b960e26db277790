#pragma once

#include <string>
#include <string_view>

#include "radio/link_code.h"

namespace varo {

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, LinkMask cut, std::string_view indent);

}  // namespace varo
