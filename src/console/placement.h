#pragma once

#include "console/screen.h"

namespace varo {

// Where the 80x25 screen stands on a display of rows x columns: centred on
// a larger one; on one a row short, without spare_row (a row that holds no
// text on any screen; 0 when there is none).
struct Placement {
    bool fits = false;
    int top = 0, left = 0;  // rows and columns of the display above and left of the screen
    int left_out = 0;       // the screen row not shown, or 0

    static Placement For(int rows, int columns, int spare_row) {
        Placement p;
        p.left_out = rows == kRows - 1 ? spare_row : 0;
        const int shown = kRows - (p.left_out != 0 ? 1 : 0);
        p.fits = columns >= kColumns && rows >= shown;
        if (!p.fits) return p;
        p.top = (rows - shown) / 2;
        p.left = (columns - kColumns) / 2;
        return p;
    }
    int ShownRows() const { return kRows - (left_out != 0 ? 1 : 0); }
    // The display row (1-based) that shows a row of the screen.
    int DisplayRow(int row) const { return top + row - (left_out != 0 && row > left_out ? 1 : 0); }
    int DisplayColumn(int column) const { return left + column; }
};

}  // namespace varo
