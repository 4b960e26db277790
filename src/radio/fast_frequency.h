#pragma once
// The frequency text's fast paths, for a plan's speed: each gives what its
// general twin in frequency.h gives, for the texts and values it takes.

#include <cstddef>
#include <optional>
#include <string_view>

#include "radio/frequency.h"

namespace varo {

// A frequency with four decimals as a plan has it, "ddd.dddd" or "dd.dddd",
// read a word at a time; nullopt for any other text. Where it has a value,
// CheckFrequencyFieldGenerally accepts the text with that value.
std::optional<FreqCount> FourDecimalsValue(std::string_view text);

// A text of up to kFreqFieldLength characters, in whole numbers: what
// ParseFrequencyTextGenerally gives; nullopt where the text has a second
// point or a foreign character, which the general path tells apart.
std::optional<FreqText> ParseShortFrequencyText(std::string_view text);

// FormatFreq(value) written at out; returns the end. Takes at most
// kMaxFreqText bytes.
inline constexpr std::size_t kMaxFreqText = 48;
char* WriteFreq(char* out, FreqCount value);

}  // namespace varo
