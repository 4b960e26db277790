#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"

namespace varo {

struct FrameRect {
    int left, top, right, bottom;  // the interior; the border lies one cell outside
};

// Draws a bordered window through direct cell writes (cursor and colours
// untouched). style 0 blank, 1 single, 2 double, 3 double sides, 4 and
// others double top and bottom. flags bit 0: grow from the centre; 2 or
// more: a drop shadow. Anything off the screen is clipped.
void DrawFrame(Console& console, FrameRect rect, std::string_view title, int style, int flags, int fg,
               int bg, int page = 0);

// The rectangles of the growth animation, first pass first, ending with rect.
std::vector<FrameRect> GrowthPasses(FrameRect rect);

}  // namespace varo
