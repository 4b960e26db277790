// Windows virtual-key codes and modifiers to the PC key codes the BIOS gave.
#include "console/key_events.h"

namespace varo {
namespace {

constexpr int kShiftKey = 0x10, kControlKey = 0x11, kAltKey = 0x12, kCapsLock = 0x14, kNumLock = 0x90,
              kScrollLock = 0x91, kLeftWindows = 0x5B, kRightWindows = 0x5C;
constexpr int kNumpad0 = 0x60, kNumpad9 = 0x69;
// Alt with a digit of the top row (scan codes 2 to 13: 1 to 0, - and =)
// gave codes of their own, 120 to 131; with any other key its scan code.
constexpr int kFirstDigitScan = 0x02, kLastDigitScan = 0x0D, kAltDigitOffset = 0x76;

bool IsModifierAlone(int virtual_key) {
    for (int k : {kShiftKey, kControlKey, kAltKey, kCapsLock, kNumLock, kScrollLock, kLeftWindows, kRightWindows})
        if (virtual_key == k) return true;
    return false;
}

// The key table's row of a key that has a name (not a combination's row).
const PcKey* RowOf(int virtual_key) {
    for (const PcKey& key : kPcKeys)
        if (key.virtual_key != 0 && key.virtual_key == virtual_key) return &key;
    return nullptr;
}

KeyCode AltCode(int scan_code) {
    const int scan = scan_code & 0xFF;
    if (scan == 0) return kUnknownKey;
    const int code = scan >= kFirstDigitScan && scan <= kLastDigitScan ? scan + kAltDigitOffset : scan;
    return KeyCode{'\0', static_cast<char>(code)};
}

}  // namespace

std::optional<DisplayKey> KeyOfEvent(const ConsoleKeyEvent& e) {
    if (IsModifierAlone(e.virtual_key)) return std::nullopt;
    // Alt and the keypad's digits type a character by its code: it comes
    // when Alt is let go, not with each digit. (With NumLock off the keypad
    // is told from the grey keys only by a flag that not every console
    // sets: there Alt with it is Alt with the arrow.)
    const bool keypad_digit = e.virtual_key >= kNumpad0 && e.virtual_key <= kNumpad9;
    if (e.alt && !e.alt_gr && keypad_digit) return std::nullopt;
    if (const PcKey* row = RowOf(e.virtual_key)) return CodeWith(*row, {e.shift, e.ctrl, e.alt || e.alt_gr});
    if (e.alt_gr && e.character != 0) return e.character;  // a character of the layout
    if (e.alt) return AltCode(e.scan_code);
    // Ctrl gave a code with a letter (the control character the event
    // brings) and with nothing printable.
    if (e.ctrl && e.character >= 0x20) return KeyCode(kUnknownKey);
    if (e.character != 0) return e.character;
    return KeyCode(kUnknownKey);
}

std::optional<char32_t> SurrogateJoiner::Take(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
        return std::nullopt;
    }
    const char16_t high = high_;
    high_ = 0;
    if (high != 0 && unit >= 0xDC00 && unit <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (static_cast<char32_t>(unit) - 0xDC00);
    return unit;
}

}  // namespace varo
