/*
 * Copies at most 40 bytes of a value, escaping control bytes in hex and marking a longer value
 * with three dots.
 */
#include "cli/shown.h"

namespace varo {

std::string Shown(std::string_view value) {
    constexpr std::size_t kMostShown = 40;
    std::string out;
    for (std::size_t i = 0; i < value.size() && i < kMostShown; ++i) {
        // Unsigned, since a negative char from UTF-8 text would pass as below 0x20.
        const auto b = static_cast<unsigned char>(value[i]);
        if (b < 0x20 || b == 0x7F) {
            constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // Byte 0x1B is written as \x1b.
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    if (value.size() > kMostShown) out += "...";
    return out;
}

}  // namespace varo
