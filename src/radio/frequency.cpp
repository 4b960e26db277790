// Frequency texts and values by the form's rules: formatting, parsing, the
// field's checks, bands and their texts.
#include "radio/frequency.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "radio/fast_frequency.h"

namespace varo {

std::string FormatFreq(FreqCount value, int places) {
    std::string out;
    AppendFreq(out, value, places);
    return out;
}

// Collects the digits from the right, then writes them out backwards with the point put in. With
// four places 1714875 gives "171.4875" and 700000 gives "70". Zero gives an empty text, since its
// padded digits are all trailing zeros; with no places it gives "0".
void AppendFreq(std::string& out, FreqCount value, int places) {
    // In the default rounding mode a half goes to the even neighbour, so 2.5 counts as 2.
    const double rounded = std::nearbyint(value);
    unsigned long long magnitude = static_cast<unsigned long long>(std::fabs(rounded));
    char digits[32];  // least significant first
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && n < 24);
    // Values under one unit of the whole part keep their leading decimal zeros.
    const int decimals = std::clamp(places, 0, 20);
    while (n < decimals) digits[n++] = '0';
    // For 500 the stored digits are 0, 0, 5, 0, so this stops at 2 and ".05" is written.
    int last_decimal = 0;  // lowest decimal digit that is not a trailing zero
    while (last_decimal < decimals && digits[last_decimal] == '0') ++last_decimal;
    char text[48];
    std::size_t length = 0;
    if (rounded < 0) text[length++] = '-';
    for (int i = n - 1; i >= decimals; --i) text[length++] = digits[i];
    if (last_decimal < decimals) {
        text[length++] = '.';
        for (int i = decimals - 1; i >= last_decimal; --i) text[length++] = digits[i];
    }
    out.append(text, length);
}

FreqText ParseFrequencyText(std::string_view text) {
    // The length limit keeps the short path's integer small; when it gives nothing, the general
    // path scans the text again to find out why.
    if (text.size() <= static_cast<std::size_t>(kFreqFieldLength))
        if (const std::optional<FreqText> parsed = ParseShortFrequencyText(text)) return *parsed;
    return ParseFrequencyTextGenerally(text);
}

FreqText ParseFrequencyTextGenerally(std::string_view text) {
    // The digits before the point, then exactly four after it.
    FreqCount value = 0;
    std::size_t point = std::string_view::npos;
    bool second_point = false;
    bool foreign = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.') {
            second_point = second_point || point != std::string_view::npos;
            if (point == std::string_view::npos) point = i;
        } else if (ch < '0' || ch > '9') {
            // The scan goes on after a foreign character, so the flag is reported even when
            // another error is returned.
            foreign = true;
        } else if (point == std::string_view::npos || i - point <= 4) {
            // Decimals past the fourth are left out of the value; the text is refused for them
            // below.
            value = value * 10 + (ch - '0');
        }
    }
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (second_point) return {kInvalidFrequency, 0, foreign};
    // Tested before foreign, so "1.2345x" counts five decimals and returns kTooManyDecimals with
    // foreign set.
    if (decimals > 4) return {kTooManyDecimals, 0, foreign};
    if (foreign) return {kInvalidFrequency, 0, foreign};
    // Scales to 100 Hz units: "171.5" has collected 1715 with one decimal, and three more tens
    // make 1715000.
    for (std::size_t i = decimals; i < 4; ++i) value *= 10;
    return {kAcceptedVerdict, value, false};
}

int FindBand(int group, FreqCount freq) { return FindBand(LoadCatalogue().Group(group), freq); }

int FindBand(const RadioGroup& bands, FreqCount freq) {
    // Zero stands for no frequency, so it is kept out of the bands whatever their bounds.
    if (freq == 0) return 0;
    for (int i = 0; i < bands.RangeCount; ++i) {
        const BandRange& range = bands.Ranges[static_cast<std::size_t>(i)];
        // Both bounds belong to the range, and where ranges share a frequency the lower-numbered
        // one wins. Results count from 1, leaving 0 for none.
        if (range.lower <= freq && freq <= range.upper) return i + 1;
    }
    return 0;
}

std::string RangeText(int group) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    std::string text = "frequency is from ";
    for (int i = 1; i <= catalogue.RangeCount(group); ++i) {
        if (i > 1) text += " OR ";
        const BandRange range = catalogue.Range(group, i);
        text += FormatFreq(range.lower) + " MHz to " + FormatFreq(range.upper) + " MHz";
    }
    return text + " (inclusive)";
}

// A group without ranges gives an empty text.
std::string BandsText(int group) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    std::string text;
    for (int i = 1; i <= catalogue.RangeCount(group); ++i) {
        if (i > 1) text += " or ";
        const BandRange range = catalogue.Range(group, i);
        text += FormatFreq(range.lower) + " MHz to " + FormatFreq(range.upper) + " MHz";
    }
    return text;
}


FrequencyField CheckFrequencyField(std::string_view text) {
    // A value here means seven or eight characters, all digits but for one point, so the foreign
    // and length checks are already met.
    if (const std::optional<FreqCount> value = FourDecimalsValue(text)) return {kAcceptedVerdict, *value};
    return CheckFrequencyFieldGenerally(text);
}

// Out of line, so that the word path of CheckFrequencyField does not carry
// its registers.
[[gnu::noinline]] FrequencyField CheckFrequencyFieldGenerally(std::string_view text) {
    const FreqText parsed = ParseFrequencyText(text);
    // Comes first so that a foreign character outranks whichever form error the parser chose.
    if (parsed.foreign) return {kInvalidFrequency, 0};
    // Only a text of good form is refused for its length: "1234.5678" becomes kInvalidFrequency,
    // while "171.48750", just as long, keeps kTooManyDecimals.
    if (parsed.error.accepted() && text.size() > static_cast<std::size_t>(kFreqFieldLength))
        return {kInvalidFrequency, 0};
    return {parsed.error, parsed.value};
}

}  // namespace varo
