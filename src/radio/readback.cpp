#include "radio/readback.h"

#include <array>
#include <cmath>

#include "radio/frequency.h"

namespace varo {
namespace {

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool IsSeparator(char ch) { return ch == ' ' || ch == ',' || ch == '\t'; }

// A label as two bytes in one number, a one-letter label with a blank.
constexpr unsigned LabelCode(char first, char second) {
    return static_cast<unsigned>(static_cast<unsigned char>(first)) << 8 | static_cast<unsigned char>(second);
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
    const unsigned code = LabelCode(Upper(label[0]), label.size() > 1 ? Upper(label[1]) : ' ');
    const auto& own = codes[static_cast<std::size_t>(group)];
    for (std::size_t i = 0; i < own.size(); ++i)
        if (own[i] == code) return static_cast<int>(i) + 1;
    return 0;
}

std::string Refusal(int group, std::string_view label, std::string_view why) {
    return "'" + std::string(label) + "' " + std::string(why) + "; the links of this board are " + GroupLabels(group);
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

struct GroupSteps {
    FreqCount raster = 0;  // the smallest weight
    FreqCount reach = 0;   // all the weights together
};

const GroupSteps& StepsOf(int group) {
    static const auto table = [] {
        std::array<GroupSteps, kGroups + 1> steps{};
        for (int g = 1; g <= kGroups; ++g) {
            GroupSteps& s = steps[static_cast<std::size_t>(g)];
            for (int position = 1; position <= kLinkPositions; ++position) {
                const FreqCount weight = LoadCatalogue().LinkWeights(g, position);
                s.reach += weight;
                if (weight > 0 && (s.raster == 0 || weight < s.raster)) s.raster = weight;
            }
        }
        return steps;
    }();
    return table[group >= 1 && group <= kGroups ? static_cast<std::size_t>(group) : 0];
}

}  // namespace

FreqCount Raster(int group) { return StepsOf(group).raster; }

bool OnRaster(int group, FreqCount freq) {
    const GroupSteps& steps = StepsOf(group);
    if (steps.raster == 0 || freq < 0 || freq > steps.reach) return false;
    // Weights and frequencies are whole half units: a true quotient that is
    // whole comes out whole, any other is at least 1/125 away from one.
    const double count = freq / steps.raster;
    return count == std::floor(count);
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
        if (position == 0) return {0, Refusal(group, label, "is not a link of this board")};
        if (LoadCatalogue().LinkWeights(group, position) == 0)
            return {0, Refusal(group, label, "has no link on this board")};
        const auto bit = static_cast<LinkMask>(1u << (position - 1));
        if (read.cut & bit) return {0, Refusal(group, label, "is given twice")};
        read.cut |= bit;
    }
    if (read.cut == 0) read.error = "no links given; the links of this board are " + GroupLabels(group);
    return read;
}

std::string FormatFreqFixed(FreqCount value) {
    std::string text = FormatFreq(value);
    std::size_t point = text.find('.');
    if (point == std::string::npos) {
        point = text.size();
        text += '.';
    }
    text.append(4 - (text.size() - point - 1), '0');
    return text;
}

// Weights are whole numbers of half units, so ten times a sum is whole.
std::string FormatFreqExact(FreqCount value) { return FormatFreq(value * 10, 5); }

std::string RasterWarning(int group, std::string_view what, FreqCount freq) {
    if (OnRaster(group, freq)) return {};
    const FreqCount set = LinksFrequency(group, LinkPositions(group, freq));
    return std::string(what) + " " + FormatFreqFixed(freq) + " MHz is off the " + FormatFreq(Raster(group) * 10, 2) +
           " kHz raster: the links set " + FormatFreqExact(set) + " MHz";
}

}  // namespace varo
