#include "radio/frequency.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <optional>


namespace varo {

std::string FormatFreq(FreqCount value, int places) {
    std::string out;
    AppendFreq(out, value, places);
    return out;
}

void AppendFreq(std::string& out, FreqCount value, int places) {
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

char* WriteFreq(char* out, FreqCount value) {
    // Whole non-negative counts, all a plan ever has, without the general path.
    if (!(value >= 0 && value < 1e15) || value != std::floor(value)) {
        std::string text;
        AppendFreq(text, value);
        return std::copy(text.begin(), text.end(), out);
    }
    auto count = static_cast<std::uint64_t>(value);
    const std::uint64_t whole = count / 10000;
    unsigned decimals = static_cast<unsigned>(count % 10000);
    char digits[20];
    int n = 0;
    for (std::uint64_t w = whole; w != 0; w /= 10) digits[n++] = static_cast<char>('0' + w % 10);
    while (n > 0) *out++ = digits[--n];
    if (decimals == 0) return out;
    int places = 4;
    while (decimals % 10 == 0) decimals /= 10, --places;
    *out++ = '.';
    for (int i = places - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    return out + places;
}

namespace {

// A field's worth of text: whole numbers all the way, exact as the doubles
// of the general path are for values this small.
std::optional<FreqText> ParseShortFrequencyText(std::string_view text) {
    std::uint64_t value = 0;
    int point = -1;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch >= '0' && ch <= '9') {
            if (point < 0 || i - point <= 4) value = value * 10 + static_cast<unsigned>(ch - '0');
        } else if (ch == '.' && point < 0) {
            point = i;
        } else {
            return std::nullopt;  // a second point, or a foreign character: the general path says which
        }
    }
    const int decimals = point < 0 ? 0 : static_cast<int>(text.size()) - point - 1;
    if (decimals > 4) return FreqText{kTooManyDecimals, 0, false};
    for (int i = decimals; i < 4; ++i) value *= 10;
    return FreqText{{}, static_cast<FreqCount>(value), false};
}

}  // namespace

FreqText ParseFrequencyText(std::string_view text) {
    if (text.size() <= static_cast<std::size_t>(kFreqFieldLength))
        if (const std::optional<FreqText> parsed = ParseShortFrequencyText(text)) return *parsed;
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
            foreign = true;
        } else if (point == std::string_view::npos || i - point <= 4) {
            value = value * 10 + (ch - '0');
        }
    }
    const std::size_t decimals = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (second_point) return {kInvalidFrequency, 0, foreign};
    if (decimals > 4) return {kTooManyDecimals, 0, foreign};
    if (foreign) return {kInvalidFrequency, 0, foreign};
    for (std::size_t i = decimals; i < 4; ++i) value *= 10;
    return {kAcceptedVerdict, value, false};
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
    const FreqText parsed = ParseFrequencyText(text);
    if (parsed.foreign) return {kInvalidFrequency, 0};
    if (parsed.error.accepted() && text.size() > static_cast<std::size_t>(kFreqFieldLength))
        return {kInvalidFrequency, 0};
    return {parsed.error, parsed.value};
}

}  // namespace varo
