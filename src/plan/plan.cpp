#include "plan/plan.h"

#include <array>
#include <optional>

#include "radio/frequency.h"
#include "radio/letters.h"
#include "radio/link_code.h"

namespace varo {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::string_view kRequired[] = {"model", "tx", "rx"};

std::optional<PlanColumns> FindColumns(const CsvRecord& header, std::string_view name, std::string& error) {
    PlanColumns c;
    std::size_t* const index[] = {&c.model, &c.tx, &c.rx};
    for (std::size_t k = 0; k < 3; ++k) {
        bool found = false;
        for (std::size_t i = 0; i < header.count && !found; ++i)
            if (SameLetters(header.Field(i), kRequired[k])) *index[k] = i, found = true;
        if (!found) {
            error = "varo: " + std::string(name) + ":" + std::to_string(header.line) + ": the header has no '" +
                    std::string(kRequired[k]) + "' column (a plan needs model, tx and rx)";
            return std::nullopt;
        }
    }
    return c;
}

std::string_view RowStatus(const CsvRecord& row, const ChannelResult& r) {
    if (row.too_long) return kLineTooLong;
    if (row.invalid_text) return kInvalidText;
    return r.status.empty() ? kAccepted : r.status;
}

void BeginCsv(std::string& out, const CsvRecord& header) {
    for (std::size_t i = 0; i < header.count; ++i) {
        AppendCsvField(out, header.Field(i));
        out += ',';
    }
    out += "tx_links,rx_synth_mhz,rx_links,status\n";
}

void AppendCsvRow(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    const bool readable = !row.too_long && !row.invalid_text;
    for (std::size_t i = 0; i < p.header.count; ++i) {
        if (i > 0) out += ',';
        if (!readable) continue;
        if (row.MayNeedQuotes(i)) AppendCsvField(out, row.Field(i));
        else out += row.Field(i);
    }
    out += ',';
    if (p.status == kAccepted) {
        AppendLinkLabels(out, r.group, r.tx_links);
        out += ',';
        if (r.rx != 0) AppendFreq(out, r.rx_synth);
        out += ',';
        AppendLinkLabels(out, r.group, r.rx_links);
        out += ',';
    } else {
        out += ",,,";
    }
    AppendCsvField(out, p.status);
    out += '\n';
}

void BeginSheet(std::string& out, const CsvRecord&) {
    out += "Cut the links marked X, keep those marked . (a - marks a position with no link).\n\n";
}

void AppendSheetBlock(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    out += "Channel " + std::to_string(p.channel) + " (line " + std::to_string(row.line) + "): ";
    out += p.status;
    out += '\n';
    if (row.too_long || row.invalid_text) {
        out += '\n';
        return;
    }
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (std::size_t i = 0; i < p.header.count; ++i) {
        if (i == p.columns.model || i == p.columns.tx || i == p.columns.rx || row.Field(i).empty()) continue;
        out += "  " + std::string(p.header.Field(i)) + ": " + std::string(row.Field(i)) + "\n";
    }
    if (r.slot != 0) {
        out += "  Model     " + std::string(catalogue.ModelName(r.slot)) + "\n";
        out += "            " + std::string(catalogue.ModelNote(r.slot)) + "\n";
    }
    if (p.status != kAccepted) {
        out += '\n';
        return;
    }
    if (r.tx != 0) {
        out += "  Transmit  " + FormatFreq(r.tx) + " MHz\n";
        out += BoardMap(r.group, r.tx_links, "            ");
    }
    if (r.rx != 0) {
        out += "  Receive   " + FormatFreq(r.rx) + " MHz, synthesiser " + FormatFreq(r.rx_synth) + " MHz\n";
        out += BoardMap(r.group, r.rx_links, "            ");
    }
    out += '\n';
}

constexpr PlanWriter kWriters[] = {
    {"csv", "the plan's columns, then tx_links, rx_synth_mhz, rx_links and status", BeginCsv, AppendCsvRow},
    {"sheet", "a board map of every channel, for paper", BeginSheet, AppendSheetBlock},
};

}  // namespace

std::span<const PlanWriter> PlanWriters() { return kWriters; }

const PlanWriter* FindPlanWriter(std::string_view name) {
    for (const PlanWriter& writer : kWriters)
        if (writer.name == name) return &writer;
    return nullptr;
}

std::string PlanWriterNames(std::string_view last_separator) {
    std::string names;
    for (std::size_t i = 0; i < std::size(kWriters); ++i) {
        if (i > 0) names += i + 1 == std::size(kWriters) ? last_separator : std::string_view(", ");
        names += kWriters[i].name;
    }
    return names;
}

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

int RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer,
            const std::function<void(std::string_view)>& out, std::string& error) {
    CsvReader reader(std::move(source));
    CsvRecord header;
    if (!reader.Next(header)) {
        error = "varo: " + std::string(name) + (reader.failed() ? ": cannot be read" : ": no header row (a plan needs model, tx and rx columns)");
        return 2;
    }
    if (header.too_long || header.invalid_text) {
        error = "varo: " + std::string(name) + ":" + std::to_string(header.line) + ": the header is not readable text";
        return 2;
    }
    const std::optional<PlanColumns> cols = FindColumns(header, name, error);
    if (!cols) return 2;

    std::string buffer;
    writer.begin(buffer, header);
    CsvRecord row;
    long channel = 0;
    bool refused = false;
    while (reader.Next(row)) {
        ++channel;
        ChannelResult result;
        if (!row.too_long && !row.invalid_text)
            result = EvaluateChannel(row.Field(cols->model), row.Field(cols->tx), row.Field(cols->rx));
        const std::string_view status = RowStatus(row, result);
        refused = refused || status != kAccepted;
        writer.row(buffer, PlanRow{channel, header, *cols, row, result, status});
        if (buffer.size() >= kFlushBytes) {
            out(buffer);
            buffer.clear();
        }
    }
    out(buffer);
    if (reader.failed()) {
        error = "varo: " + std::string(name) + ":" + std::to_string(row.line) + ": reading failed";
        return 2;
    }
    return refused ? 1 : 0;
}

}  // namespace varo
