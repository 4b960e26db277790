#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "radio/catalogue.h"

namespace varo {

// The positions a link code takes: bit p - 1 set when position p is cut.
using LinkMask = std::uint16_t;

// The greedy walk from the largest weight down: a position is taken
// whenever its weight still fits what remains.
LinkMask LinkPositions(int group, FreqCount freq);
// The same, and whether the positions taken add up to freq exactly.
LinkMask LinkPositions(int group, FreqCount freq, bool& exact);

// Labels of the positions in a mask, in position order: as words with one
// blank between them ("E D B", "N9 N7"), or as the settings screen's
// pieces, the label's two characters and a blank each ("E  D  B  ").
enum class LabelForm { kWords, kPieces };
void AppendLinkLabels(std::string& out, int group, LinkMask positions, LabelForm form = LabelForm::kWords);
std::string LinkLabels(int group, LinkMask positions, LabelForm form = LabelForm::kWords);

// The words form written at out, for output that is put together in place;
// returns the end. out must have room for kMaxLabelWords bytes.
inline constexpr std::size_t kMaxLabelWords = 64;
char* WriteLinkWords(char* out, int group, LinkMask positions);

// The label of a position, without trailing blank ("N9", "F").
std::string_view PositionLabel(int group, int position);

// The two lines of a link code as the settings screen shows them: the
// labels of positions 1 to 10, then of 11 to 16.
struct LinkCode {
    std::string line1;
    std::string line2;
};
LinkCode ComputeLinkCode(int group, FreqCount freq);

// What the receive synthesiser is set to: rx plus the group's I.F. offset.
FreqCount ReceiveSynthFreq(int group, FreqCount rx);

}  // namespace varo
