#pragma once

#include <cstdint>
#include <string>

namespace varo {

// The Unicode glyph of each code-page-437 byte, as the PC shows it (byte 0
// shows as a blank, bytes 1-31 as the PC's symbols).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph a typed character is (ASCII as itself); 0 when
// code page 437 has none.
std::uint8_t UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// How a byte is shown where the locale is not UTF-8: a plain ASCII stand-in,
// or a character of the terminal's line-drawing set (its "acsc" letters).
struct NarrowGlyph {
    char ch;
    bool line_drawing;
};
NarrowGlyph Cp437ToNarrow(std::uint8_t byte);

// Plain ASCII for any byte, for text without line drawing: box lines as
// '-', '=', '|' and '+'.
char Cp437ToAscii(std::uint8_t byte);

}  // namespace varo
