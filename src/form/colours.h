// The PC colours of the program's screens, named once.
#pragma once

namespace varo {

// The PC colours of the program's screens, foreground on background.
struct Colours {
    int fg;
    int bg;
};

inline constexpr Colours kPanelColours{6, 0};      // frame, title, labels, panels, headings
inline constexpr Colours kPromptColours{14, 0};    // prompts, link codes, key names, fields at rest
inline constexpr Colours kMessageColours{15, 0};   // the message line
inline constexpr Colours kEditingColours{0, 7};    // a field being edited
inline constexpr int kClearedAttribute = 0x07;     // what blanked regions become

}  // namespace varo
