// Small drawing pieces the screens share: rules and single characters.
#pragma once

#include <string>

#include "console/console.h"

namespace varo {

// A full-width rule: left end, 78 of line, right end, then the next row.
inline void DrawRule(Console& c, int row, char left, char line, char right) {
    c.Locate(row, 1);
    c.PutText(left + std::string(78, line));
    c.PutLine(std::string(1, right));
}

inline void PutChar(Console& c, int row, int column, char ch) {
    c.Locate(row, column);
    c.PutText(std::string(1, ch));
}

}  // namespace varo
