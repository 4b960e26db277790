#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "radio/catalogue.h"

namespace varo {

struct LinkCode {
    std::string line1;  // pieces of positions 1 to 10, three characters each
    std::string line2;  // pieces of positions 11 to 16
    std::vector<int> positions;  // the positions taken, in order
};

// The greedy walk from the largest weight down: a position is taken
// whenever its weight still fits what remains.
LinkCode ComputeLinkCode(int group, FreqCount freq);
// The same walk as a mask: bit p - 1 set when position p is taken.
std::uint16_t LinkPositions(int group, FreqCount freq);
// Labels of the positions in a mask, space-separated, in position order.
void AppendLinkLabels(std::string& out, int group, std::uint16_t positions);

// The two-character label of a position, without trailing blank.
std::string PositionLabel(int group, int position);

// Writes the code centred in the 38 columns from col, on row and row + 1.
void ShowLinkCode(Console& console, int group, FreqCount freq, int row, int col);

}  // namespace varo
