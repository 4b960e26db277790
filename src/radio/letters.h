// Letters compared without their case, and texts quoted in messages shortened.
#pragma once

#include <string>
#include <string_view>

namespace varo {

// An ASCII capital as its small letter; any other byte as it is.
constexpr char LowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal but for the case of ASCII letters.
constexpr bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && LowerLetter(a[i]) != LowerLetter(b[i])) return false;
    return true;
}

// Texts a message quotes back (a label, a column's name) are shown up to
// this many bytes: a message says which, and need not repeat all of it.
inline constexpr std::size_t kMostQuotedBytes = 64;

// The text, or where it is longer than kMostQuotedBytes its start, cut
// between characters, and an ellipsis.
inline void AppendQuoted(std::string& out, std::string_view text) {
    if (text.size() <= kMostQuotedBytes) {
        out += text;
        return;
    }
    std::size_t end = kMostQuotedBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a UTF-8 character
    out.append(text.substr(0, end)).append("\u2026");
}

}  // namespace varo
