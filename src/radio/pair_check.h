#pragma once

#include <string_view>

#include "form/keys.h"
#include "form/message.h"
#include "radio/catalogue.h"

namespace varo {

// The state of the main form.
struct FormState {
    int FieldNo = 0;        // 1 model, 2 transmit, 3 receive
    ExitCode FieldExit = 0; // how the last field was left
    int ModelNo = 0;        // position in the model list, the same as the slot
    int GroupNo = 0;
    FreqCount TxFreq = 0;
    FreqCount RxFreq = 0;
    int TxBand = 0;
    int RxBand = 0;
};

inline constexpr std::string_view kRxOutOfRange = "The receive frequency is out of range";
inline constexpr std::string_view kTxOutOfRange = "The transmit frequency is out of range";
inline constexpr std::string_view kNotSameRange = "The frequencies must both in the same range";
inline constexpr std::string_view kEnterFirst = "Please enter frequencies first";
inline constexpr ExitCode kExitEnterFirst = 99;

// The verdict on a pair, first failing test first: the refusal's message,
// or empty when the pair may be shown (at least one frequency set).
std::string_view JudgeFrequencyPair(const FormState& form);

// Judges the pair; a refusal shows its message and, for a range refusal,
// clears both frequencies and their fields.
bool CheckFrequencyPair(FormIo& io, FormState& form);

}  // namespace varo
