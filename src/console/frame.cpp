/*
 * Builds a window's rows as strings of code-page-437 bytes and writes them into the console's
 * cells. DrawFrame either draws the final rectangle once or draws each rectangle from GrowthPasses
 * in turn, with no wait between them. For a target given the right way round, every pass covers
 * the one before, shadow included, so nothing is erased in between.
 */
#include "console/frame.h"

#include <algorithm>
#include <string>

namespace varo {
namespace {

struct BorderChars {
    char top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};

BorderChars StyleChars(int style) {
    switch (style) {
        case 0: return {' ', ' ', ' ', ' ', ' ', ' ', ' '};
        case 1: return {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'};
        case 2: return {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'};
        case 3: return {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xC4', '\xBD'};
        default: return {'\xD5', '\xCD', '\xB8', '\xB3', '\xD4', '\xCD', '\xBE'};
    }
}

// The row is width + 2 cells long, corners included. A negative width counts as 0, because
// converted to size_t it would ask for an enormous string.
std::string EdgeRow(char left, char fill, char right, int width) {
    return left + std::string(static_cast<std::size_t>(std::max(width, 0)), fill) + right;
}

void DrawPass(Console& console, FrameRect r, std::string_view title, int style, bool shadow,
              std::uint8_t attr, std::uint8_t shadow_attr) {
    const int width = r.right - r.left + 1;
    const BorderChars b = StyleChars(style);
    std::string top = EdgeRow(b.top_left, b.top, b.top_right, width);
    const std::string middle = EdgeRow(b.side, ' ', b.side, width);
    const std::string bottom = EdgeRow(b.bottom_left, b.bottom, b.bottom_right, width);
    // The brackets take two cells and one border cell stays before the right corner: a width of 20
    // allows 17 characters. The sum is signed so that a narrow window gives a negative room; a
    // title that is too long is left out whole, not cut.
    const long title_room = static_cast<long>(width) - 3;
    if (!title.empty() && static_cast<long>(title.size()) <= title_room)
        top.replace(1, title.size() + 2, "[" + std::string(title) + "]");

    const std::string shadow_pair(2, ' ');
    console.WriteCells(r.top - 1, r.left - 1, top, attr);
    for (int row = r.top; row <= r.bottom; ++row) {
        // The shadow falls to the left and below: two cells beside the left border, starting one
        // row under the top border.
        if (shadow) console.WriteCells(row, r.left - 3, shadow_pair, shadow_attr);
        console.WriteCells(row, r.left - 1, middle, attr);
    }
    if (shadow) console.WriteCells(r.bottom + 1, r.left - 3, shadow_pair, shadow_attr);
    console.WriteCells(r.bottom + 1, r.left - 1, bottom, attr);
    // The lowest shadow row is as long as the frame but starts two cells further left. With left
    // 10 and right 29 the border spans columns 9 to 30 and this row 7 to 28.
    if (shadow)
        console.WriteCells(r.bottom + 2, r.left - 3, std::string(static_cast<std::size_t>(std::max(width + 2, 0)), ' '),
                           shadow_attr);
}

}  // namespace

std::vector<FrameRect> GrowthPasses(FrameRect target) {
    // Taking the same half off both sides keeps the start centred: columns 10 to 29 and rows 5 to
    // 14 start as 19 to 20 and 9 to 10. This start is not a pass itself; four steps then reach the
    // target.
    FrameRect r{target.left + (target.right - target.left) / 2, target.top + (target.bottom - target.top) / 2,
                target.right - (target.right - target.left) / 2, target.bottom - (target.bottom - target.top) / 2};
    std::vector<FrameRect> passes;
    // Each step moves every side that has not arrived; a rectangle given
    // inside out never arrives, so the walk is bounded by the screen.
    for (int guard = 0; guard < 2 * (kRows + kColumns); ++guard) {
        // Columns move by three and could overshoot, so they are held at the target; rows move by
        // one and cannot skip it.
        if (r.left != target.left) r.left = std::max(r.left - 3, target.left);
        if (r.right != target.right) r.right = std::min(r.right + 3, target.right);
        if (r.top != target.top) --r.top;
        if (r.bottom != target.bottom) ++r.bottom;
        passes.push_back(r);
        if (r.left == target.left && r.top == target.top && r.right == target.right && r.bottom == target.bottom)
            break;
    }
    return passes;
}

void DrawFrame(Console& console, FrameRect rect, std::string_view title, int style, int flags, int fg, int bg,
               int /*page*/) {
    const std::uint8_t attr = MakeAttribute(fg, bg);
    // Leaves out blink and the background, so the shadow's blanks are black.
    const std::uint8_t shadow_attr = static_cast<std::uint8_t>(fg & 15);
    const bool shadow = flags >= 2;
    if ((flags & 1) == 0) {
        DrawPass(console, rect, title, style, shadow, attr, shadow_attr);
        return;
    }
    for (const FrameRect& pass : GrowthPasses(rect)) DrawPass(console, pass, title, style, shadow, attr, shadow_attr);
}

}  // namespace varo
