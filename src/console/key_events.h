// Key-down events of Windows virtual-key codes (the Windows console and a
// browser's keyCode alike) turned into PC key codes.
#pragma once

#include <cstdint>

#include <optional>

#include "console/backend.h"

namespace varo {

// What a key-down event of the Windows console says, without windows.h.
struct ConsoleKeyEvent {
    int virtual_key = 0;
    int scan_code = 0;
    char32_t character = 0;  // 0 for keys without one
    bool ctrl = false, alt = false, shift = false;
    bool alt_gr = false;     // right Alt with left Ctrl: a character of the layout
};

// The key of the event, as the PC's BIOS gave it: the character typed, 0
// and the scan code for the extended keys, a code of its own for a key held
// with Shift, Ctrl or Alt (the key table's), 0 and the letter's scan code
// for Alt with a letter, the key nothing accepts where the BIOS gave no
// code. Nothing for an event that is no key of its own (Shift, Ctrl or Alt
// alone, Alt with a keypad digit: a digit of a character's code).
std::optional<DisplayKey> KeyOfEvent(const ConsoleKeyEvent& event);

// The console gives a character beyond 16 bits as two events, a UTF-16
// half each: the first half is held and types nothing, the second types
// the whole character.
class SurrogateJoiner {
public:
    // The character the unit completes; nothing while it is a first half.
    std::optional<char32_t> Take(char16_t unit);

private:
    char16_t high_ = 0;
};

}  // namespace varo
