// What a row-drawing display shows: rows and cursor compared with the last drawn.
#include "console/shown_screen.h"

#include <algorithm>

namespace varo {

void ShownScreen::Forget() {
    known_.fill(false);
    cursor_.reset();
}

bool ShownScreen::NothingKnown() const {
    return std::none_of(known_.begin(), known_.end(), [](bool known) { return known; });
}

bool ShownScreen::TakeRow(const Screen& screen, int row) {
    Cell* shown = &cells_[static_cast<std::size_t>((row - 1) * kColumns)];
    bool& known = known_[static_cast<std::size_t>(row - 1)];
    const Cell* wanted = &screen.At(row, 1);
    if (known && std::equal(shown, shown + kColumns, wanted)) return false;
    std::copy_n(wanted, kColumns, shown);
    known = true;
    return true;
}

bool ShownScreen::TakeCursor(const CursorState& cursor) {
    if (cursor_ && *cursor_ == cursor) return false;
    cursor_ = cursor;
    return true;
}

bool ShownScreen::ShapeShown(const CursorState& cursor) const {
    return cursor_ && cursor_->visible == cursor.visible && cursor_->start == cursor.start &&
           cursor_->stop == cursor.stop;
}

}  // namespace varo
