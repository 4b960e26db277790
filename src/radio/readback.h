#pragma once

#include <string>
#include <string_view>

#include "radio/catalogue.h"
#include "radio/channel.h"
#include "radio/link_code.h"

namespace varo {

// What a set of cut links (or open pads) sets the synthesiser to: the sum
// of their weights.
FreqCount LinksFrequency(int group, LinkMask cut);

// The finest step the group's links can make: its smallest weight.
FreqCount Raster(int group);

// Labels as a technician reads them off a board ("N9 n7,A1"; group 4's
// are the hexadecimal digits): in any order and case, separated by blanks,
// commas, semicolons or line breaks (a spreadsheet cell may hold several lines). error is empty when every label names a position of the
// group that has a link, once.
struct LinksRead {
    LinkMask cut = 0;
    std::string error;
};
LinksRead ParseLinkLabels(int group, std::string_view text);

// The labels of the group's positions that have a link, in board order.
std::string GroupLabels(int group);

// Frequencies as the read-back and the warnings write them: four decimals
// always, as typed in the field ("171.4870"), or every decimal the links
// can set ("171.48125").
std::string FormatFreqFixed(FreqCount value);
std::string FormatFreqExact(FreqCount value);
// The same appended, for text put together in a buffer kept from row to row.
void AppendFreqExact(std::string& text, FreqCount value);

// Whether the greedy walk's links set freq exactly.
bool OnRaster(int group, FreqCount freq);

// Empty when the greedy walk's links set freq exactly; otherwise the line
// that says so: "tx 171.4870 MHz is off the 6.25 kHz raster: the links set
// 171.48125 MHz". what names the frequency ("tx", "rx synthesiser").
std::string RasterWarning(int group, std::string_view what, FreqCount freq);
// The same line appended to out; nothing where the links are exact.
void AppendRasterWarning(std::string& out, int group, std::string_view what, FreqCount freq);

// Those lines for an accepted channel's transmit frequency and receive
// synthesiser, each empty when its links are exact.
struct ChannelWarnings {
    std::string tx, rx;
};
ChannelWarnings RasterWarnings(const ChannelResult& channel);
// The same into warnings kept from channel to channel: their memory is reused.
void FillRasterWarnings(ChannelWarnings& warnings, const ChannelResult& channel);

}  // namespace varo
