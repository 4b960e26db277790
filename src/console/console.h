#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"

namespace varo {

inline constexpr std::size_t kPresetLength = 15;

// The emulated PC text screen, keyboard and speaker that the program logic
// draws on and reads from. It never touches a terminal itself; the backend
// shows the buffer whenever the program waits for a key.
class Console {
public:
    explicit Console(Backend& backend);

    void Locate(std::optional<int> row, std::optional<int> column, std::optional<bool> visible = {},
                std::optional<int> start = {}, std::optional<int> stop = {});
    void SetColour(std::optional<int> fg, std::optional<int> bg = {});
    void PutText(std::string_view text);
    void PutLine(std::string_view text);
    void ClearScreen();
    int CursorRow() const { return cursor_.row; }
    int CursorColumn() const { return cursor_.column; }

    // "" at once when no key waits; a preset's text comes one byte a call.
    KeyCode ReadKey();
    // Shows the screen, then blocks until the next key (or preset byte).
    KeyCode NextKey();
    // The same, but "" as soon as Wake is called.
    KeyCode NextKeyOrWake();
    // Ends NextKeyOrWake in progress, or the next one; safe from any thread.
    void Wake() { backend_.Wake(); }
    // The same for at most `wait`; "" when no key came.
    KeyCode NextKeyWithin(std::chrono::milliseconds wait);
    void SetFunctionKey(int n, std::string_view text);
    void Tone(int frequency, int ticks);

    // The two PC video services: the cursor's scan lines, and blanking a
    // rectangle (1-based, inclusive) in one attribute.
    std::pair<int, int> ReadCursorLines() const { return {cursor_.start, cursor_.stop}; }
    void BlankRegion(int top, int left, int bottom, int right, std::uint8_t attr);

    // Direct cell writes: cursor and colours untouched, clipped to the screen.
    void WriteCells(int row, int column, std::string_view text, std::uint8_t attr);

    const Screen& screen() const { return screen_; }
    const CursorState& cursor() const { return cursor_; }
    int Foreground() const { return fg_; }
    int Background() const { return bg_; }

private:
    KeyCode ExpandPreset(KeyCode key);
    KeyCode TakePending();

    Backend& backend_;
    Screen screen_;
    CursorState cursor_;
    int fg_ = 7;
    int bg_ = 0;
    bool wrapped_ = false;  // the last byte written went into column 80
    std::array<std::string, kFunctionKeys + 1> presets_;
    std::string pending_;
};

}  // namespace varo
