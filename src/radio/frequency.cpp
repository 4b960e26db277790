#include "radio/frequency.h"

#include <cmath>
#include <cstdio>

#include "form/line_editor.h"
#include "form/text.h"

namespace varo {

std::string FormatFreq(FreqCount value, int places) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    std::string s = digits;
    const auto decimals_len = static_cast<std::size_t>(std::max(places, 0));
    if (s.size() < decimals_len) s.insert(0, decimals_len - s.size(), '0');
    std::string whole = s.substr(0, s.size() - decimals_len);
    std::string decimals = s.substr(s.size() - decimals_len);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    std::string result = (std::nearbyint(value) < 0 ? "-" : "") + whole;
    if (!decimals.empty()) result += "." + decimals;
    return result;
}

FreqText ParseFrequencyText(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point != std::string_view::npos) {
        if (text.find('.', point + 1) != std::string_view::npos) return {kInvalidFrequency, 0};
        if (text.size() - point - 1 > 4) return {kTooManyDecimals, 0};
    }
    std::string digits(text);
    digits += "0000";
    if (point != std::string_view::npos) digits = digits.substr(0, point) + digits.substr(point + 1, 4);
    FreqCount value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return {kInvalidFrequency, 0};
        value = value * 10 + (ch - '0');
    }
    return {{}, value};
}

int FindBand(int group, FreqCount freq) {
    if (freq == 0) return 0;
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (int i = 1; i <= catalogue.RangeCount(group); ++i) {
        const BandRange range = catalogue.Range(group, i);
        if (range.lower <= freq && freq <= range.upper) return i;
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

void BlankFrequencyFields(Console& console) {
    const std::string blanks(9, ' ');
    console.Locate(6, 39);
    console.PutText(blanks);
    console.Locate(7, 39);
    console.PutText(blanks);
}

ExitCode EditFrequency(FormIo& io, int group, FreqCount& freq, int row, int col, int& band) {
    io.console.Locate(kRangeRow, 2);
    io.console.PutLine(CentreText(RangeText(group), 78));
    std::string text = freq != 0 ? FormatFreq(freq) : std::string();
    for (;;) {
        const ExitCode exit = EditLine(io, text, row, col, kFreqFieldLength, kFreqCharacters, kFormMask);
        if (exit == kExitEsc) return exit;
        ShowMessage(io, " ");
        const FreqText parsed = ParseFrequencyText(text);
        if (!parsed.error.empty()) {
            ShowMessage(io, parsed.error);
            Beep(io);
            continue;
        }
        freq = parsed.value;
        band = FindBand(group, freq);
        if (freq != 0 && band == 0) ShowError(io, kNoMatchingBand);
        return exit;
    }
}

}  // namespace varo
