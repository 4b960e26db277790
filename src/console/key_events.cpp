// Windows virtual-key codes and modifiers to the PC key codes the BIOS gave.
#include "console/key_events.h"


namespace varo {
namespace {

constexpr int kShiftKey = 0x10, kControlKey = 0x11, kAltKey = 0x12, kCapsLock = 0x14, kNumLock = 0x90,
              kScrollLock = 0x91, kLeftWindows = 0x5B, kRightWindows = 0x5C;

bool IsModifierAlone(int virtual_key) {
    for (int k : {kShiftKey, kControlKey, kAltKey, kCapsLock, kNumLock, kScrollLock, kLeftWindows, kRightWindows})
        if (virtual_key == k) return true;
    return false;
}

// The key table's row for the key and its Ctrl and Shift: a row for the
// combination first (Ctrl-Home, Shift-Tab), then the plain key, which Shift
// does not change (as on the PC).
const PcKey* FindRow(const ConsoleKeyEvent& e) {
    for (const PcKey& key : kPcKeys)
        if (key.windows.virtual_key == e.virtual_key && key.windows.ctrl == e.ctrl && key.windows.shift == e.shift &&
            (key.windows.ctrl || key.windows.shift))
            return &key;
    if (e.ctrl) return nullptr;
    for (const PcKey& key : kPcKeys)
        if (key.windows.virtual_key == e.virtual_key && !key.windows.ctrl && !key.windows.shift) return &key;
    return nullptr;
}

}  // namespace

std::optional<DisplayKey> KeyOfEvent(const ConsoleKeyEvent& e) {
    if (IsModifierAlone(e.virtual_key)) return std::nullopt;
    const bool alt = e.alt && !e.alt_gr;
    if (alt) return KeyCode{'\0', static_cast<char>(e.scan_code & 0xFF)};  // Alt with a key: 0 and its scan code
    if (const PcKey* row = FindRow(e); row != nullptr && (row->code.size() == 2 || e.character == 0 || e.shift))
        return KeyCode(row->code);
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
