#pragma once

#include <cstdint>
#include <string_view>

#include "radio/catalogue.h"

namespace varo {

inline constexpr std::string_view kUnknownModel = "unknown model";

// The offered slot a model names: its slot number 1 to 6, or the first word
// of its name in any case ("l330", "Helnix"); 0 when it names none.
int FindModel(std::string_view name);

struct FrequencyField {
    std::string_view error;  // empty when the text is a frequency (or empty)
    FreqCount value = 0;     // 0 when the text is empty or all zeros
};
// The checks the form's frequency field makes, for a text from elsewhere:
// only characters the field lets be typed, its form, and no more than the
// eight characters it holds.
FrequencyField CheckFrequencyField(std::string_view text);

// One channel judged as the form judges it, in the form's order: the
// model, the transmit text, the receive text, then the pair.
struct ChannelResult {
    std::string_view status;  // empty when the channel is accepted
    int slot = 0;
    int group = 0;
    FreqCount tx = 0;
    FreqCount rx = 0;
    std::uint16_t tx_links = 0;
    std::uint16_t rx_links = 0;
    FreqCount rx_synth = 0;  // rx plus the group's I.F. offset, when rx is set
};
ChannelResult EvaluateChannel(std::string_view model, std::string_view tx, std::string_view rx);

}  // namespace varo
