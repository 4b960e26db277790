#include "radio/board_map.h"

#include "radio/catalogue.h"

namespace varo {

std::string BoardMap(int group, LinkMask cut, std::string_view indent) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    std::string labels(indent), marks(indent);
    for (int position = 1; position <= kLinkPositions; ++position) {
        const std::string_view label = PositionLabel(group, position);
        labels += label;
        labels.append(3 - label.size(), ' ');
        const char mark = catalogue.LinkWeights(group, position) == 0 ? '-'
                          : (cut & (1u << (position - 1)))          ? 'X'
                                                                    : '.';
        marks += mark;
        marks += "  ";
    }
    while (!labels.empty() && labels.back() == ' ') labels.pop_back();
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return labels + "\n" + marks + "\n";
}

}  // namespace varo
