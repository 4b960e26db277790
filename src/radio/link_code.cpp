#include "radio/link_code.h"

#include <algorithm>

#include "form/text.h"

namespace varo {

LinkCode ComputeLinkCode(int group, FreqCount freq) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    const std::string_view labels = catalogue.LinkLabels(group);
    LinkCode code;
    std::string* line = &code.line1;
    FreqCount rest = freq;
    for (int position = 1; rest > 0 && position <= kLinkPositions; ++position) {
        const FreqCount weight = catalogue.LinkWeights(group, position);
        if (weight == 0 || rest < weight) continue;
        rest -= weight;
        if (position > 10) line = &code.line2;
        *line += labels.substr(static_cast<std::size_t>(2 * position - 2), 2);
        *line += ' ';
        code.positions.push_back(position);
    }
    return code;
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
