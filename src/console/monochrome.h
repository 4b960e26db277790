// What a display without colours shows of a PC attribute.
#pragma once

#include <cstdint>

namespace varo {

// As on the PC's monochrome display: text on any paper but black is
// reversed, a bright colour on black is bright, the rest plain. Blink is
// left to each display.
enum class MonoLook { kPlain, kBright, kReverse };

inline constexpr MonoLook MonoLookOf(std::uint8_t attr) {
    if ((attr & 0x70) != 0) return MonoLook::kReverse;
    return (attr & 0x08) != 0 ? MonoLook::kBright : MonoLook::kPlain;
}

}  // namespace varo
