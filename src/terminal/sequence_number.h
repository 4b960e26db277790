// The numbers in a terminal's sequences and answers: a few decimal digits.
#pragma once

#include <optional>
#include <string_view>

namespace varo {

// The number of up to three digits; nothing for anything else.
inline std::optional<int> SmallNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return value;
}

}  // namespace varo
