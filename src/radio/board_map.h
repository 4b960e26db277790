// A board's link positions drawn as two lines of text, cut ones marked.
#pragma once

#include <string>
#include <string_view>

#include "radio/link_code.h"

namespace varo {

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, LinkMask cut, std::string_view indent);
// The same appended to out, for text put together in a buffer kept.
void AppendBoardMap(std::string& out, int group, LinkMask cut, std::string_view indent);

}  // namespace varo
