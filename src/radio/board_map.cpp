// The board map of a frequency, written straight into the text it is part of.
#include "radio/board_map.h"

#include <array>

#include "radio/catalogue.h"

namespace varo {
namespace {

// A position's column is three wide.
constexpr std::size_t kColumn = 3;
using MapLine = std::array<char, kLinkPositions * kColumn>;

// The line after the indent, up to its last mark: each line is made whole
// first and added at once, as a sheet adds two for each frequency.
void AppendLine(std::string& out, std::string_view indent, const MapLine& line) {
    const std::string_view text(line.data(), line.size());
    const std::size_t line_start = out.size();
    out += indent;
    out += text.substr(0, text.find_last_not_of(' ') + 1);
    while (out.size() > line_start && out.back() == ' ') out.pop_back();
    out += '\n';
}

char Mark(const ModelCatalogue& catalogue, int group, int position, LinkMask cut) {
    if (catalogue.LinkWeights(group, position) == 0) return '-';
    return (cut & (1u << (position - 1))) ? 'X' : '.';
}

MapLine LabelLine(int group) {
    MapLine labels;
    labels.fill(' ');
    for (int position = 1; position <= kLinkPositions; ++position) {
        const std::string_view label = PositionLabel(group, position);
        label.copy(&labels[static_cast<std::size_t>(position - 1) * kColumn], std::min(label.size(), kColumn));
    }
    return labels;
}

// A group's labels are the same on every map of it: made once.
const MapLine& Labels(int group) {
    static const std::array<MapLine, kGroups> lines = [] {
        std::array<MapLine, kGroups> made{};
        for (int g = 1; g <= kGroups; ++g) made[static_cast<std::size_t>(g - 1)] = LabelLine(g);
        return made;
    }();
    return lines[static_cast<std::size_t>(group - 1)];
}

}  // namespace

void AppendBoardMap(std::string& out, int group, LinkMask cut, std::string_view indent) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    MapLine marks;
    marks.fill(' ');
    for (int position = 1; position <= kLinkPositions; ++position)
        marks[static_cast<std::size_t>(position - 1) * kColumn] = Mark(catalogue, group, position, cut);
    AppendLine(out, indent, group >= 1 && group <= kGroups ? Labels(group) : LabelLine(group));
    AppendLine(out, indent, marks);
}

std::string BoardMap(int group, LinkMask cut, std::string_view indent) {
    std::string out;
    AppendBoardMap(out, group, cut, indent);
    return out;
}

}  // namespace varo
