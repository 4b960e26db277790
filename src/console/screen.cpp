/*
 * Changes and reads the cell buffer. WriteCells and Fill clip before they call At, which checks no
 * bounds, while RowText passes its row straight on and needs 1 to 25.
 */
#include "console/screen.h"

#include <algorithm>

namespace varo {

void Screen::WriteCells(int row, int column, std::string_view text, std::uint8_t attr) {
    if (row < 1 || row > kRows) return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const long col = column + static_cast<long>(i);
        if (col > kColumns) break;
        // Text may start left of the screen: from column -1, the third character lands in column
        // 1.
        if (col < 1) continue;
        At(row, static_cast<int>(col)) = Cell{static_cast<std::uint8_t>(text[i]), attr};
    }
}

void Screen::Fill(int top, int left, int bottom, int right, Cell cell) {
    top = std::max(top, 1);
    left = std::max(left, 1);
    bottom = std::min(bottom, kRows);
    right = std::min(right, kColumns);
    // A rectangle that is inside out or wholly off the screen leaves these loops empty.
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) At(r, c) = cell;
}

std::string Screen::RowText(int row) const {
    std::string text;
    for (int c = 1; c <= kColumns; ++c) text += static_cast<char>(At(row, c).ch);
    return text;
}

}  // namespace varo
