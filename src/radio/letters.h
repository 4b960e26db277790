#pragma once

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

}  // namespace varo
