#pragma once

#include <string_view>

#include "radio/catalogue.h"
#include "radio/verdict.h"

namespace varo {

// A transmit and a receive frequency of one group, with the band range of
// each (0: none, or no frequency).
struct FrequencyPair {
    int group = 0;
    FreqCount tx = 0;
    FreqCount rx = 0;
    int tx_band = 0;
    int rx_band = 0;
};

// The verdict on a pair, first failing test first: accepted when the pair
// may be shown (at least one frequency set).
Verdict JudgeFrequencyPair(const FrequencyPair& pair);

}  // namespace varo
