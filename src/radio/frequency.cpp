#include "radio/frequency.h"

#include <cmath>
#include <algorithm>

#include "form/line_editor.h"
#include "form/text.h"

namespace varo {

std::string FormatFreq(FreqCount value, int places) {
    std::string out;
    AppendFreq(out, value, places);
    return out;
}

void AppendFreq(std::string& out, FreqCount value, int places) {
    const double rounded = std::nearbyint(value);
    unsigned long long magnitude = static_cast<unsigned long long>(std::fabs(rounded));
    char digits[32];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && n < 32);
    // Values under one unit of the whole part keep their leading decimal zeros.
    const int decimals = std::clamp(places, 0, 20);
    while (n < decimals) digits[n++] = '0';
    int last_decimal = 0;  // lowest decimal digit that is not a trailing zero
    while (last_decimal < decimals && digits[last_decimal] == '0') ++last_decimal;
    if (rounded < 0) out += '-';
    for (int i = n - 1; i >= decimals; --i) out += digits[i];
    if (last_decimal < decimals) {
        out += '.';
        for (int i = decimals - 1; i >= last_decimal; --i) out += digits[i];
    }
}

FreqText ParseFrequencyText(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point != std::string_view::npos) {
        if (text.find('.', point + 1) != std::string_view::npos) return {kInvalidFrequency, 0};
        if (text.size() - point - 1 > 4) return {kTooManyDecimals, 0};
    }
    // The digits before the point, then exactly four after it.
    FreqCount value = 0;
    const std::size_t whole_end = point == std::string_view::npos ? text.size() : point;
    for (std::size_t i = 0; i < whole_end; ++i) {
        if (text[i] < '0' || text[i] > '9') return {kInvalidFrequency, 0};
        value = value * 10 + (text[i] - '0');
    }
    for (std::size_t i = 1; i <= 4; ++i) {
        const std::size_t at = whole_end + i;
        const char ch = point != std::string_view::npos && at < text.size() ? text[at] : '0';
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
