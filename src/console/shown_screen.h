// What a display that draws whole rows (the Windows console, the page)
// shows now, so that it draws again only what changed.
#pragma once

#include <array>
#include <optional>

#include "console/backend.h"
#include "console/screen.h"

namespace varo {

// The rows as last drawn and the cursor as last placed. A row never drawn,
// or forgotten, is drawn at the next chance whatever it holds.
class ShownScreen {
public:
    // The display may show anything (a resize, a redraw key): all is drawn again.
    void Forget();
    void ForgetCursor() { cursor_.reset(); }
    // Whether no row is known, as after Forget.
    bool NothingKnown() const;

    // Whether the row of screen must be drawn; from then on it counts as shown.
    bool TakeRow(const Screen& screen, int row);

    // Whether the cursor must be placed; from then on it counts as placed.
    bool TakeCursor(const CursorState& cursor);
    // Whether the display's cursor already has this one's visibility and shape.
    bool ShapeShown(const CursorState& cursor) const;

private:
    std::array<Cell, kRows * kColumns> cells_{};
    std::array<bool, kRows> known_{};
    std::optional<CursorState> cursor_;
};

}  // namespace varo
