#include "radio/readback.h"

#include <array>

#include "radio/frequency.h"
#include "radio/letters.h"

namespace varo {
namespace {

bool IsSeparator(char ch) { return ch == ' ' || ch == ',' || ch == ';' || ch == '\t' || ch == '\n' || ch == '\r'; }

// A label as two bytes in one number, in any case; a one-letter label with a blank.
constexpr unsigned LabelCode(char first, char second) {
    return static_cast<unsigned>(static_cast<unsigned char>(LowerLetter(first))) << 8 |
           static_cast<unsigned char>(LowerLetter(second));
}

// The position (1 to 16) a label names in the group, or 0. A check reads
// two labels a row, so each group's labels are looked up as numbers.
int PositionOfLabel(int group, std::string_view label) {
    if (label.empty() || label.size() > 2 || group < 1 || group > kGroups) return 0;
    static const auto codes = [] {
        std::array<std::array<unsigned, kLinkPositions>, kGroups + 1> table{};
        for (int g = 1; g <= kGroups; ++g) {
            for (int position = 1; position <= kLinkPositions; ++position) {
                const std::string_view own = PositionLabel(g, position);
                table[static_cast<std::size_t>(g)][static_cast<std::size_t>(position - 1)] =
                    LabelCode(own[0], own.size() > 1 ? own[1] : ' ');
            }
        }
        return table;
    }();
    const unsigned code = LabelCode(label[0], label.size() > 1 ? label[1] : ' ');
    const auto& own = codes[static_cast<std::size_t>(group)];
    for (std::size_t i = 0; i < own.size(); ++i)
        if (own[i] == code) return static_cast<int>(i) + 1;
    return 0;
}

std::string LabelRefusal(int group, std::string_view label, std::string_view why) {
    std::string refusal = "'";
    AppendQuoted(refusal, label);
    return refusal.append("' ").append(why).append("; the links of this board are ") + GroupLabels(group);
}

}  // namespace

FreqCount LinksFrequency(int group, LinkMask cut) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    FreqCount sum = 0;
    for (int position = 1; position <= kLinkPositions; ++position)
        if (cut & (1u << (position - 1))) sum += catalogue.LinkWeights(group, position);
    return sum;
}

namespace {

}  // namespace

FreqCount Raster(int group) {
    FreqCount finest = 0;
    for (int position = 1; position <= kLinkPositions; ++position) {
        const FreqCount weight = LoadCatalogue().LinkWeights(group, position);
        if (weight > 0 && (finest == 0 || weight < finest)) finest = weight;
    }
    return finest;
}

bool OnRaster(int group, FreqCount freq) {
    bool exact = false;
    LinkPositions(group, freq, exact);
    return exact;
}

std::string GroupLabels(int group) {
    std::string labels;
    for (int position = 1; position <= kLinkPositions; ++position) {
        if (LoadCatalogue().LinkWeights(group, position) == 0) continue;
        if (!labels.empty()) labels += ' ';
        labels += PositionLabel(group, position);
    }
    return labels;
}

LinksRead ParseLinkLabels(int group, std::string_view text) {
    LinksRead read;
    std::size_t at = 0;
    while (at < text.size()) {
        if (IsSeparator(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string_view label = text.substr(at, end - at);
        at = end;
        const int position = PositionOfLabel(group, label);
        if (position == 0) return {0, LabelRefusal(group, label, "is not a link of this board")};
        if (LoadCatalogue().LinkWeights(group, position) == 0)
            return {0, LabelRefusal(group, label, "has no link on this board")};
        const auto bit = static_cast<LinkMask>(1u << (position - 1));
        if (read.cut & bit) return {0, LabelRefusal(group, label, "is given twice")};
        read.cut |= bit;
    }
    if (read.cut == 0) read.error = "no links given; the links of this board are " + GroupLabels(group);
    return read;
}

namespace {

void AppendFreqFixed(std::string& text, FreqCount value) {
    const std::size_t start = text.size();
    AppendFreq(text, value);
    std::size_t point = text.find('.', start);
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    text.append(4 - (text.size() - point - 1), '0');
}

}  // namespace

// Weights are whole numbers of half units, so ten times a sum is whole.
void AppendFreqExact(std::string& text, FreqCount value) { AppendFreq(text, value * 10, 5); }

std::string FormatFreqFixed(FreqCount value) {
    std::string text;
    AppendFreqFixed(text, value);
    return text;
}

std::string FormatFreqExact(FreqCount value) {
    std::string text;
    AppendFreqExact(text, value);
    return text;
}

std::string RasterWarning(int group, std::string_view what, FreqCount freq) {
    std::string text;
    AppendRasterWarning(text, group, what, freq);
    return text;
}

// Put together in place: a plan may have this line on every row.
void AppendRasterWarning(std::string& text, int group, std::string_view what, FreqCount freq) {
    bool exact = false;
    const LinkMask links = LinkPositions(group, freq, exact);
    if (exact) return;
    text.append(what).append(" ");
    AppendFreqFixed(text, freq);
    text.append(" MHz is off the ");
    AppendFreq(text, Raster(group) * 10, 2);
    text.append(" kHz raster: the links set ");
    AppendFreqExact(text, LinksFrequency(group, links));
    text.append(" MHz");
}

ChannelWarnings RasterWarnings(const ChannelResult& channel) {
    ChannelWarnings warnings;
    FillRasterWarnings(warnings, channel);
    return warnings;
}

void FillRasterWarnings(ChannelWarnings& warnings, const ChannelResult& channel) {
    warnings.tx.clear();
    warnings.rx.clear();
    if (!channel.tx_exact) AppendRasterWarning(warnings.tx, channel.group, "tx", channel.tx);
    if (!channel.rx_exact) AppendRasterWarning(warnings.rx, channel.group, "rx synthesiser", channel.rx_synth);
}

}  // namespace varo
