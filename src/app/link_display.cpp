// A frequency's link code written as its two centred rows.
#include "app/link_display.h"

#include <algorithm>

#include "app/layout.h"
#include "radio/link_code.h"

namespace varo {

void ShowLinkCode(Console& console, int group, FreqCount freq, int row, int col) {
    const LinkCode code = ComputeLinkCode(group, freq);
    const int width = static_cast<int>(std::max(code.line1.size(), code.line2.size()));
    const int column = col + (kLinkAreaWidth - width) / 2;
    console.Locate(row, column);
    console.PutText(code.line1);
    console.Locate(row + 1, column);
    console.PutText(code.line2);
}

}  // namespace varo
