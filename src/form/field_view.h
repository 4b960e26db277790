// A field drawn at rest, as the editors leave it.
#pragma once

#include <string_view>

#include "console/console.h"

namespace varo {

// A field at rest as the editors leave it: from the column before col, a
// blank and the text padded to width, in the colours of a field at rest.
void ShowFieldAtRest(Console& console, int row, int col, std::string_view text, int width);

}  // namespace varo
