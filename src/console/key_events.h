// Key-down events of Windows virtual-key codes (the Windows console and a
// browser's keyCode alike) turned into PC key codes.
#pragma once

#include <cstdint>

#include "console/pc_keys.h"

namespace varo {

// What a key-down event of the Windows console says, without windows.h.
struct ConsoleKeyEvent {
    int virtual_key = 0;
    int scan_code = 0;
    char32_t character = 0;  // 0 for keys without one
    bool ctrl = false, alt = false, shift = false;
    bool alt_gr = false;     // right Alt with left Ctrl: a character of the layout
};

// The PC key code of the event, as the PC's BIOS gave it: the character,
// 0 and the scan code for the extended keys, 0 and the letter's scan code
// for Alt with a letter. "" for an event that is no key of its own (Shift,
// Ctrl or Alt alone).
KeyCode PcKeyOf(const ConsoleKeyEvent& event);

}  // namespace varo
