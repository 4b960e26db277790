#include "radio/link_code.h"

#include <algorithm>

#include "form/text.h"

namespace varo {

std::uint16_t LinkPositions(int group, FreqCount freq) {
    const RadioGroup& g = LoadCatalogue().Group(group);
    std::uint16_t taken = 0;
    FreqCount rest = freq;
    for (int position = 1; rest > 0 && position <= kLinkPositions; ++position) {
        const FreqCount weight = g.LinkWeights[static_cast<std::size_t>(position - 1)];
        if (weight == 0 || rest < weight) continue;
        rest -= weight;
        taken = static_cast<std::uint16_t>(taken | (1u << (position - 1)));
    }
    return taken;
}

LinkCode ComputeLinkCode(int group, FreqCount freq) {
    const std::string_view labels = LoadCatalogue().LinkLabels(group);
    const std::uint16_t taken = LinkPositions(group, freq);
    LinkCode code;
    for (int position = 1; position <= kLinkPositions; ++position) {
        if ((taken & (1u << (position - 1))) == 0) continue;
        std::string& line = position > 10 ? code.line2 : code.line1;
        line += labels.substr(static_cast<std::size_t>(2 * position - 2), 2);
        line += ' ';
        code.positions.push_back(position);
    }
    return code;
}

void AppendLinkLabels(std::string& out, int group, std::uint16_t positions) {
    const std::string_view labels = LoadCatalogue().LinkLabels(group);
    bool first = true;
    for (int position = 1; position <= kLinkPositions; ++position) {
        if ((positions & (1u << (position - 1))) == 0) continue;
        if (!first) out += ' ';
        first = false;
        out += labels[static_cast<std::size_t>(2 * position - 2)];
        if (const char second = labels[static_cast<std::size_t>(2 * position - 1)]; second != ' ') out += second;
    }
}

std::string PositionLabel(int group, int position) {
    return TrimRight(LoadCatalogue().LinkLabels(group).substr(static_cast<std::size_t>(2 * position - 2), 2));
}

void ShowLinkCode(Console& console, int group, FreqCount freq, int row, int col) {
    const LinkCode code = ComputeLinkCode(group, freq);
    const int width = static_cast<int>(std::max(code.line1.size(), code.line2.size()));
    const int column = col + (38 - width) / 2;
    console.Locate(row, column);
    console.PutText(code.line1);
    console.Locate(row + 1, column);
    console.PutText(code.line2);
}

}  // namespace varo
