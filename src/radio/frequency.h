#pragma once
// Frequency texts and values by the form's rules, and the bands they fall in.

#include <string>
#include <string_view>

#include "radio/catalogue.h"
#include "radio/verdict.h"

namespace varo {

inline constexpr int kFreqFieldLength = 8;
inline constexpr std::string_view kFreqCharacters = "1234567890.";


// A MHz text: the last places digits of value are decimals, trailing zeros
// dropped ("171.4875", "70", ".1"). Values under 1 MHz keep their leading
// decimal zeros (500 gives ".05").
std::string FormatFreq(FreqCount value, int places = 4);
void AppendFreq(std::string& out, FreqCount value, int places = 4);

struct FreqText {
    Verdict error;           // accepted when the text has a frequency's form
    FreqCount value = 0;
    bool foreign = false;    // a character other than a digit or a point
};
// Checks the form of a MHz text (digits and points) and converts it.
FreqText ParseFrequencyText(std::string_view text);
// The same for any text, without the fast path of a short one.
FreqText ParseFrequencyTextGenerally(std::string_view text);

// The first range of the group that holds freq, or 0.
int FindBand(int group, FreqCount freq);
int FindBand(const RadioGroup& bands, FreqCount freq);

// "frequency is from ... MHz to ... MHz (inclusive)" for the group.
std::string RangeText(int group);
// The group's bands in short: "136 MHz to 174 MHz", joined by " or ".
std::string BandsText(int group);

struct FrequencyField {
    Verdict error;           // accepted when the text is a frequency (or empty)
    FreqCount value = 0;     // 0 when the text is empty or all zeros
};
// The checks the form's frequency field makes, for a text from elsewhere:
// only characters the field lets be typed, its form, and no more than the
// eight characters it holds.
FrequencyField CheckFrequencyField(std::string_view text);
// The same for any text, without the fast path of a plan's usual form.
FrequencyField CheckFrequencyFieldGenerally(std::string_view text);

}  // namespace varo
