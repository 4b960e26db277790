// Where the main screen's parts sit, named once.
#pragma once

namespace varo {

// Where the main screen's parts sit (rows and columns from 1).
inline constexpr int kTitleRow = 2;
inline constexpr int kModelRow = 5;
inline constexpr int kTxRow = 6;
inline constexpr int kRxRow = 7;
inline constexpr int kLabelColumn = 19;
inline constexpr int kValueColumn = 40;       // first character of a field's value
inline constexpr int kPromptRow = 22;         // the current field's prompt
inline constexpr int kRangeRow = 23;          // and its second line
inline constexpr int kInsideColumn = 2;       // the frame's inside: columns 2 to 79
inline constexpr int kInsideWidth = 78;
inline constexpr int kLinkRow = 22;           // the settings' link codes, rows 22 and 23
inline constexpr int kTxLinkColumn = 2;       // the 38 columns of each half
inline constexpr int kRxLinkColumn = 42;
inline constexpr int kLinkAreaWidth = 38;
inline constexpr int kDividerColumn = 40;
// A row blank inside the frame on every screen (between the title and the
// fields): the one a display of 24 rows leaves out.
inline constexpr int kSpareRow = 4;

}  // namespace varo
