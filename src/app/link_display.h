// A frequency's link code on the settings screen.
#pragma once

#include "console/console.h"
#include "radio/catalogue.h"

namespace varo {

// Writes the link code of freq centred in the 38 columns from col, on row
// and row + 1, in the colours already set.
void ShowLinkCode(Console& console, int group, FreqCount freq, int row, int col);

}  // namespace varo
