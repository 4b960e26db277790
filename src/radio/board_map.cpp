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

}  // namespace

void AppendBoardMap(std::string& out, int group, LinkMask cut, std::string_view indent) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    MapLine labels, marks;
    labels.fill(' ');
    marks.fill(' ');
    for (int position = 1; position <= kLinkPositions; ++position) {
        const std::size_t column = static_cast<std::size_t>(position - 1) * kColumn;
        const std::string_view label = PositionLabel(group, position);
        label.copy(&labels[column], std::min(label.size(), kColumn));
        marks[column] = Mark(catalogue, group, position, cut);
    }
    AppendLine(out, indent, labels);
    AppendLine(out, indent, marks);
}

std::string BoardMap(int group, LinkMask cut, std::string_view indent) {
    std::string out;
    AppendBoardMap(out, group, cut, indent);
    return out;
}

}  // namespace varo
