// Code page 437, the PC screen's character set, beside Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

// The Unicode glyph of each code-page-437 byte, as the PC shows it (byte 0
// shows as a blank, bytes 1-31 as the PC's symbols).
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph a typed character is (ASCII as itself); 0 when
// code page 437 has none.
std::uint8_t UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(std::string& out, char32_t code_point);

// Whether text is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

// Text from outside (a command's words, a path) as code-page-437 bytes for
// the screen: each character that code page 437 has as its byte (é, ü, ö,
// ñ, £, α, ß), a tab as a blank, any other character and any byte that is
// not UTF-8 as '?'.
std::string Cp437FromUtf8(std::string_view utf8);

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
