/*
 * Keeps the text screen in memory: output calls change a cell buffer, a cursor and two colours.
 * The backend receives the buffer and cursor only from the calls that wait for a key, so drawing
 * between waits needs no call to it. Key reads share pending_, which they empty before asking the
 * backend; a function key with a preset fills it.
 */
#include "console/console.h"

#include <algorithm>

namespace varo {

Console::Console(Backend& backend) : backend_(backend), cursor_(backend.InitialCursor()) {}

void Console::Locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible,
                     std::optional<int> start, std::optional<int> stop) {
    if (row) cursor_.row = std::clamp(*row, 1, kRows);
    if (column) cursor_.column = std::clamp(*column, 1, kColumns);
    if (visible) cursor_.visible = *visible;
    if (start) cursor_.start = std::clamp(*start, 0, 31);
    if (stop) cursor_.stop = std::clamp(*stop, 0, 31);
    // A move ends the wrapped state, so a following PutLine("") steps down a row instead of being
    // absorbed by an earlier full row.
    if (row || column) wrapped_ = false;
}

void Console::SetColour(std::optional<int> fg, std::optional<int> bg) {
    // Bit 4 of the foreground is kept because MakeAttribute turns it into blink: 23 on 1 gives
    // 0x97.
    if (fg) fg_ = *fg & 31;
    if (bg) bg_ = *bg & 7;
}

void Console::PutText(std::string_view text) {
    const std::uint8_t attr = MakeAttribute(fg_, bg_);
    for (char ch : text) {
        // An empty text skips this and keeps the flag, so PutLine("") after a text that ended in
        // column 80 adds no blank row.
        wrapped_ = false;
        // Past row 25 the text has nowhere to go: the screen never scrolls.
        if (cursor_.row > kRows) return;
        screen_.At(cursor_.row, cursor_.column) = Cell{static_cast<std::uint8_t>(ch), attr};
        if (++cursor_.column > kColumns) {
            cursor_.column = 1;
            ++cursor_.row;
            wrapped_ = true;
        }
    }
}

void Console::PutLine(std::string_view text) {
    PutText(text);
    if (!wrapped_) {
        cursor_.column = 1;
        // Row 26 is the parking place below the screen, where PutText drops its text until Locate
        // brings the cursor back.
        cursor_.row = std::min(cursor_.row + 1, kRows + 1);
    }
    wrapped_ = false;
}

void Console::ClearScreen() {
    screen_.Fill(1, 1, kRows, kColumns, Cell{' ', MakeAttribute(fg_, bg_)});
    Locate(1, 1);
}

// Needs a non-empty pending_; each caller checks first.
KeyCode Console::TakePending() {
    KeyCode key(1, pending_.front());
    pending_.erase(0, 1);
    return key;
}

// The preset's first byte replaces the function key and the rest waits in pending_: with "AB" on
// F1, this read gives "A" and the next "B". Those bytes are not expanded again.
KeyCode Console::ExpandPreset(KeyCode key) {
    for (int n = 1; n <= kFunctionKeys; ++n) {
        if (key == FunctionKeyCode(n) && !presets_[static_cast<std::size_t>(n)].empty()) {
            pending_ = presets_[static_cast<std::size_t>(n)];
            return TakePending();
        }
    }
    return key;
}

KeyCode Console::ReadKey() {
    if (!pending_.empty()) return TakePending();
    KeyCode key = backend_.PollKey();
    return key.empty() ? key : ExpandPreset(std::move(key));
}

// A Wake ends the inner wait with an empty key, which this loop swallows by waiting again.
KeyCode Console::NextKey() {
    for (;;) {
        KeyCode key = NextKeyOrWake();
        if (!key.empty()) return key;
    }
}

KeyCode Console::NextKeyOrWake() {
    if (!pending_.empty()) return TakePending();
    KeyCode key = backend_.WaitKey(screen_, cursor_);
    return key.empty() ? key : ExpandPreset(std::move(key));
}

KeyCode Console::NextKeyWithin(std::chrono::milliseconds wait) {
    if (!pending_.empty()) return TakePending();
    KeyCode key = backend_.WaitKeyFor(screen_, cursor_, wait);
    return key.empty() ? key : ExpandPreset(std::move(key));
}

void Console::SetFunctionKey(int n, std::string_view text) {
    if (n < 1 || n > kFunctionKeys) return;
    // An empty text removes the preset, since ExpandPreset then returns the key's own code. Bytes
    // already in pending_ are a copy and still arrive.
    presets_[n] = std::string(text.substr(0, kPresetLength));
}

void Console::Tone(int frequency, int ticks) { backend_.Tone(frequency, ticks); }

void Console::BlankRegion(int top, int left, int bottom, int right, std::uint8_t attr) {
    screen_.Fill(top, left, bottom, right, Cell{' ', attr});
}

void Console::WriteCells(int row, int column, std::string_view text, std::uint8_t attr) {
    screen_.WriteCells(row, column, text, attr);
}

}  // namespace varo
