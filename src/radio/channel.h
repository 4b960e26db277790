#pragma once

#include <string_view>

#include "radio/catalogue.h"
#include "radio/link_code.h"
#include "radio/verdict.h"

namespace varo {


// The offered slot a model names: its slot number, or the first word of
// its name in any case ("l330", "Helnix"); 0 when it names none.
int FindModel(std::string_view name);

// The first word of a slot's model name, the word that names it ("L330").
std::string_view ModelDesignator(int slot);

// Which part of a channel a refusal is about.
enum class ChannelPart { kNone, kModel, kTx, kRx, kPair };

// One channel judged as the form judges it, in the form's order: the
// model, the transmit text, the receive text, then the pair.
struct ChannelResult {
    Verdict status;           // the form's, or kUnknownModel
    ChannelPart refused = ChannelPart::kNone;
    int slot = 0;
    int group = 0;
    FreqCount tx = 0;
    FreqCount rx = 0;
    LinkMask tx_links = 0;
    LinkMask rx_links = 0;
    FreqCount rx_synth = 0;  // the receive synthesiser's frequency, when rx is set
    // Whether the links set the frequency exactly, or it lies off their raster.
    bool tx_exact = true;
    bool rx_exact = true;
    // A text that is a frequency's form but zero (".", "0"): no frequency, as in the form.
    bool tx_zero = false;
    bool rx_zero = false;
};
ChannelResult EvaluateChannel(std::string_view model, std::string_view tx, std::string_view rx);
// The same for a model already found (0: none).
ChannelResult EvaluateChannel(int slot, std::string_view tx, std::string_view rx);

}  // namespace varo
