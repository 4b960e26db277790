#pragma once

#include <string>
#include <string_view>

namespace varo {

struct LinksReport {
    int exit_code = 0;  // 0 printed, 2 the labels are not this board's
    std::string text;   // the report, when printed
    std::string error;  // why the labels were refused
};

// A board read back: what the cut links (or open pads) of the model's board
// set the synthesiser to, and the transmit and receive frequencies that
// gives, each beside the model's bands.
LinksReport RenderLinksReport(int slot, std::string_view labels, bool ascii);

}  // namespace varo
