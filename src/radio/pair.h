#pragma once

#include <string_view>

#include "radio/catalogue.h"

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

inline constexpr std::string_view kRxOutOfRange = "The receive frequency is out of range";
inline constexpr std::string_view kTxOutOfRange = "The transmit frequency is out of range";
inline constexpr std::string_view kNotSameRange = "The frequencies must both in the same range";
inline constexpr std::string_view kEnterFirst = "Please enter frequencies first";

// The verdict on a pair, first failing test first: the refusal's message,
// or empty when the pair may be shown (at least one frequency set).
std::string_view JudgeFrequencyPair(const FrequencyPair& pair);

}  // namespace varo
