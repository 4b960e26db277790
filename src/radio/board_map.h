// The board map of a frequency: every link position with its label and mark.
#pragma once

#include <string>
#include <string_view>

#include "radio/link_code.h"

namespace varo {

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, LinkMask cut, std::string_view indent);
// The same map added to `out`, as a sheet of many channels builds it.
void AppendBoardMap(std::string& out, int group, LinkMask cut, std::string_view indent);

}  // namespace varo
