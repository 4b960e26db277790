#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace varo {

struct SheetResult {
    int exit_code = 0;    // 0 printed, 1 the form refused the input
    std::string text;     // the 25 lines, when printed
    std::string refusal;  // the form's message, when refused
    // The refusal for stderr: the field, its value and the model's bands
    // beside the message ("transmit 200: The transmit ... (136 MHz to 174 MHz for L330)").
    std::string explained;
    // Frequencies whose links set another frequency (off the raster).
    std::vector<std::string> warnings;
};

// The settings screen the full-screen program shows after this input: the
// channel judged as the form judges it, then the main screen and the
// settings panel drawn for it. Either frequency may be empty, not both.
SheetResult RenderSettingsSheet(int slot, std::string_view tx, std::string_view rx, bool ascii);

// The screen as lines of text: Unicode glyphs, or plain ASCII drawing.
std::string ScreenText(const Screen& screen, bool ascii);

}  // namespace varo
