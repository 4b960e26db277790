// A board's link positions drawn as two lines of text, cut ones marked.
#include "radio/board_map.h"

#include "radio/catalogue.h"

namespace varo {

namespace {

// The line ends where its text does.
void EndLine(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
}

}  // namespace

std::string BoardMap(int group, LinkMask cut, std::string_view indent) {
    std::string map;
    AppendBoardMap(map, group, cut, indent);
    return map;
}

void AppendBoardMap(std::string& out, int group, LinkMask cut, std::string_view indent) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    out += indent;
    for (int position = 1; position <= kLinkPositions; ++position) {
        const std::string_view label = PositionLabel(group, position);
        out += label;
        out.append(3 - label.size(), ' ');
    }
    EndLine(out);
    out += indent;
    for (int position = 1; position <= kLinkPositions; ++position) {
        const char mark = catalogue.LinkWeights(group, position) == 0 ? '-'
                          : (cut & (1u << (position - 1)))          ? 'X'
                                                                    : '.';
        out += mark;
        out += "  ";
    }
    EndLine(out);
}

}  // namespace varo
