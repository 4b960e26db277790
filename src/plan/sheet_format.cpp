// Plan step 6, output: the sheet writer, a block a channel, its fields, model and board maps.
#include "plan/sheet_format.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "radio/board_map.h"
#include "radio/catalogue.h"
#include "radio/frequency.h"
#include "plan/decimal_mark.h"

namespace varo {
namespace {

constexpr std::string_view kIndent = "            ";
// A field's further lines start under its text, but no further in than
// half a line of paper: a column's name may be as long as a record, and
// each line of the field would repeat its width.
constexpr std::size_t kMostFieldIndent = 40;

// Length of the well-formed UTF-8 character at text[i] (a byte of 0x80 or
// more), or 0.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const std::string_view rest = text.substr(i);
    for (std::size_t length = 2; length <= 4 && length <= rest.size(); ++length)
        if (IsCleanText(rest.substr(0, length))) return length;
    return 0;
}

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// A number in digits, added with no string of its own (in the page, a
// temporary is a guarded call more on every channel).
void AppendNumber(std::string& out, long number) {
    char digits[24];
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, std::end(digits), number).ptr - digits));
}

// A frequency in the plan's style, as its warnings are.
void AppendFrequency(std::string& out, FreqCount value, const PlanStyle& style) {
    const std::size_t at = out.size();
    AppendFreq(out, value);
    if (style.decimal_mark != '.') std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.end(), '.', style.decimal_mark);
}

}  // namespace

std::string SheetText(std::string_view text, std::size_t indent) {
    std::string out;
    AppendSheetText(out, text, indent);
    return out;
}

void AppendSheetText(std::string& out, std::string_view text, std::size_t indent) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n') {
            i += (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            out += '\n';
            out.append(indent, ' ');
        } else if (b < 0x20 || b == 0x7F) {
            out += '^';
            out += static_cast<char>(b ^ 0x40);
            ++i;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (const std::size_t length = Utf8Length(text, i); length != 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            AppendEscaped(out, b);
            ++i;
        }
    }
}

void BeginSheet(std::string& out, const CsvRecord&, const PlanColumns&, const PlanStyle&) {
    out += "Cut the links marked X, keep those marked . (a - marks a position with no link).\n\n";
}

// Put together where it stands, as a plan may have thousands of blocks.
void AppendSheetBlock(std::string& out, const PlanRow& p, long channel) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    out += "Channel ";
    AppendNumber(out, channel);
    out += " (line ";
    AppendNumber(out, row.line);
    out.append("): ").append(p.status) += '\n';
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (std::size_t i = 0; i < row.count; ++i) {
        const bool own = p.columns.IsRead(i) || p.columns.IsResult(i) || i == p.columns.recorded_tx ||
                         i == p.columns.recorded_rx;
        if (own || row.Field(i).empty()) continue;
        const std::size_t line = out.size();
        out += "  ";
        if (i < p.header.count) AppendSheetText(out, p.header.Field(i), 4);
        else AppendFieldLabel(out, p.header, i);
        out += ": ";
        AppendSheetText(out, row.Field(i), std::min(out.size() - line, kMostFieldIndent));
        out += '\n';
    }
    if (r.slot != 0) {
        out.append("  Model     ").append(catalogue.ModelName(r.slot)) += '\n';
        out.append(kIndent).append(catalogue.ModelNote(r.slot)) += '\n';
    }
    if (!p.check.empty()) out.append("  Check     ").append(p.check) += '\n';
    // The warning names columns by the header's own text, which may hold anything.
    if (!p.other_warning.empty()) {
        out += "  Warning   ";
        AppendSheetText(out, p.other_warning, kIndent.size());
        out += '\n';
    }
    if (!p.accepted) {
        out += '\n';
        return;
    }
    const auto warning = [&out](std::string_view line) {
        if (!line.empty()) out.append(kIndent).append(line) += '\n';
    };
    if (r.tx != 0) {
        out += "  Transmit  ";
        AppendFrequency(out, r.tx, p.style);
        out += " MHz\n";
        warning(p.tx_warning);
        AppendBoardMap(out, r.group, r.tx_links, kIndent);
    }
    if (r.rx != 0) {
        out += "  Receive   ";
        AppendFrequency(out, r.rx, p.style);
        out += " MHz, synthesiser ";
        AppendFrequency(out, r.rx_synth, p.style);
        out += " MHz\n";
        warning(p.rx_warning);
        AppendBoardMap(out, r.group, r.rx_links, kIndent);
    }
    out += '\n';
}

}  // namespace varo
