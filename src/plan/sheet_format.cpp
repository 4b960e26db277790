// Plan step 6, output: the sheet writer, a block a channel, its fields, model and board maps.
#include "plan/sheet_format.h"

#include <algorithm>
#include <charconv>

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

// A count in decimal, added with no string of its own (in the page, a
// temporary is a guarded call more on every channel).
void AppendCount(std::string& out, long count) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, count);
    out.append(digits, end.ptr);
}

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

}  // namespace

std::string SheetText(std::string_view text, std::size_t indent) {
    std::string out;
    out.reserve(text.size());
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
    return out;
}

void BeginSheet(std::string& out, const CsvRecord&, const PlanColumns&, const PlanStyle&) {
    out += "Cut the links marked X, keep those marked . (a - marks a position with no link).\n\n";
}

void AppendSheetBlock(std::string& out, const PlanRow& p, long channel) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    // Each piece is added to the sheet as it is: a sheet of many channels
    // spends its time here, and a piece joined to the next first is copied twice.
    out.append("Channel ");
    AppendCount(out, channel);
    out.append(" (line ");
    AppendCount(out, row.line);
    out.append("): ").append(p.status).append(1, '\n');
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (std::size_t i = 0; i < row.count; ++i) {
        const bool own = p.columns.IsRead(i) || p.columns.IsResult(i) || i == p.columns.recorded_tx ||
                         i == p.columns.recorded_rx;
        if (own || row.Field(i).empty()) continue;
        const std::string label = "  " + SheetText(FieldLabel(p.header, i), 4) + ": ";
        out += label + SheetText(row.Field(i), std::min(label.size(), kMostFieldIndent)) + "\n";
    }
    if (r.slot != 0) {
        out.append("  Model     ").append(catalogue.ModelName(r.slot)).append(1, '\n');
        out.append(kIndent).append(catalogue.ModelNote(r.slot)).append(1, '\n');
    }
    if (!p.check.empty()) out += "  Check     " + std::string(p.check) + "\n";
    // The warning names columns by the header's own text, which may hold anything.
    if (!p.other_warning.empty()) out += "  Warning   " + SheetText(p.other_warning, kIndent.size()) + "\n";
    if (!p.accepted) {
        out += '\n';
        return;
    }
    const auto warning = [&out](std::string_view line) {
        if (!line.empty()) out += std::string(kIndent) + std::string(line) + "\n";
    };
    // Frequencies in the plan's style, as its warnings are.
    const auto freq = [&p](FreqCount value) {
        std::string text = FormatFreq(value);
        InPlanStyle(text, p.style);
        return text;
    };
    if (r.tx != 0) {
        out.append("  Transmit  ").append(freq(r.tx)).append(" MHz\n");
        warning(p.tx_warning);
        AppendBoardMap(out, r.group, r.tx_links, kIndent);
    }
    if (r.rx != 0) {
        out.append("  Receive   ").append(freq(r.rx));
        out.append(" MHz, synthesiser ").append(freq(r.rx_synth)).append(" MHz\n");
        warning(p.rx_warning);
        AppendBoardMap(out, r.group, r.rx_links, kIndent);
    }
    out += '\n';
}

}  // namespace varo
