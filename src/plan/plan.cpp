#include "plan/plan.h"

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "radio/frequency.h"
#include "radio/letters.h"
#include "radio/link_code.h"
#include "radio/readback.h"

namespace varo {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::string_view kRequired[] = {"model", "tx", "rx"};

std::string Where(std::string_view name, long line) { return "varo: " + std::string(name) + ":" + std::to_string(line); }

// The first column of the header with that name, in any case, or kNoColumn.
std::size_t FindColumn(const CsvRecord& header, std::string_view column) {
    for (std::size_t i = 0; i < header.count; ++i)
        if (SameLetters(header.Field(i), column)) return i;
    return kNoColumn;
}

std::optional<PlanColumns> FindColumns(const CsvRecord& header, std::string_view name, PlanMode mode,
                                       std::string& error) {
    PlanColumns c;
    for (std::size_t k = 0; k < kResultCount; ++k) c.result[k] = FindColumn(header, kResultColumns[k]);
    if (mode == PlanMode::kCheck) {
        c.recorded_tx = std::exchange(c.result[kTxLinks], kNoColumn);
        c.recorded_rx = std::exchange(c.result[kRxLinks], kNoColumn);
        c.written[kTxLinks] = c.written[kRxLinks] = false;
        c.written[kCheck] = true;
    } else {
        c.result[kCheck] = kNoColumn;  // an earlier check's verdict is carried, as any column
    }
    std::size_t* const index[] = {&c.model, &c.tx, &c.rx};
    for (std::size_t k = 0; k < 3; ++k) {
        *index[k] = FindColumn(header, kRequired[k]);
        if (*index[k] == kNoColumn) {
            error = Where(name, header.line) + ": the header has no '" +
                    std::string(kRequired[k]) + "' column (a plan needs model, tx and rx)";
            return std::nullopt;
        }
    }
    return c;
}

// Fields past the header's that hold something: they have no column.
bool HasMoreFields(const CsvRecord& row, const CsvRecord& header) {
    for (std::size_t i = header.count; i < row.count; ++i)
        if (!row.Field(i).empty()) return true;
    return false;
}

// What stops the row being read as a channel, or empty.
std::string_view ReadingProblem(const CsvRecord& row, const CsvRecord& header) {
    if (row.too_long) return kLineTooLong;
    if (row.unterminated_quote) return kUnterminatedQuote;
    if (row.invalid_text) return kInvalidText;
    if (HasMoreFields(row, header)) return kMoreFields;
    return {};
}

// What a field is called: its column's name, or its number past the header.
std::string FieldLabel(const CsvRecord& header, std::size_t i) {
    return i < header.count ? std::string(header.Field(i)) : "field " + std::to_string(i + 1);
}

std::string ColumnName(const CsvRecord& header, std::size_t i) {
    return i < header.count ? "column '" + FieldLabel(header, i) + "'" : FieldLabel(header, i);
}

const std::string& OverTheLimit() {
    static const std::string text = "(over " + std::to_string(kMaxRecordBytes / 1024) + " KiB)";
    return text;
}

// The stderr line for a row that could not be read whole.
std::string Diagnostic(std::string_view name, const CsvRecord& row, const CsvRecord& header, std::string_view problem) {
    std::string line = Where(name, row.line) + ": " + std::string(problem);
    if (problem == kInvalidText) {
        for (std::size_t i = 0; i < row.count; ++i)
            if (!row.fields[i].clean) return line + " in " + ColumnName(header, i);
    }
    if (problem == kUnterminatedQuote) return line + " (it opens on this line and runs to the end of the input)";
    if (problem == kLineTooLong) return line + " " + OverTheLimit();
    return line;
}

// A field as the output carries it: unchanged, or empty where it is not text.
void AppendInputField(std::string& out, const CsvRecord& row, std::size_t i) {
    if (i >= row.count || !row.fields[i].clean) return;
    if (row.MayNeedQuotes(i)) AppendCsvField(out, row.Field(i));
    else out += row.Field(i);
}

void BeginCsv(std::string& out, const CsvRecord& header, const PlanColumns& columns) {
    for (std::size_t i = 0; i < header.count; ++i) {
        if (i > 0) out += ',';
        AppendCsvField(out, header.Field(i));
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (!columns.written[k] || columns.result[k] != kNoColumn) continue;
        out += ',';
        out += kResultColumns[k];
    }
    out += '\n';
}

void AppendWarnings(std::string& out, const PlanRow& p) {
    if (p.tx_warning.empty() || p.rx_warning.empty()) {
        AppendCsvField(out, p.tx_warning.empty() ? p.rx_warning : p.tx_warning);
        return;
    }
    AppendCsvField(out, std::string(p.tx_warning) + "; " + std::string(p.rx_warning));
}

void AppendResult(std::string& out, const PlanRow& p, std::size_t k) {
    const ChannelResult& r = p.result;
    const bool accepted = p.status == kAccepted;
    switch (k) {
        case kTxLinks: if (accepted) AppendLinkLabels(out, r.group, r.tx_links); break;
        case kRxSynth: if (accepted && r.rx != 0) AppendFreq(out, r.rx_synth); break;
        case kRxLinks: if (accepted) AppendLinkLabels(out, r.group, r.rx_links); break;
        case kStatus: AppendCsvField(out, p.status); break;
        case kWarning: AppendWarnings(out, p); break;
        default: AppendCsvField(out, p.check); break;
    }
}

void AppendCsvRow(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    for (std::size_t i = 0; i < p.header.count; ++i) {
        if (i > 0) out += ',';
        if (const std::size_t k = p.columns.ResultAt(i); k != kNoColumn) AppendResult(out, p, k);
        else if (i == p.columns.tx && !p.filled_tx.empty()) out += p.filled_tx;
        else if (i == p.columns.rx && !p.filled_rx.empty()) out += p.filled_rx;
        else AppendInputField(out, row, i);
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (!p.columns.written[k] || p.columns.result[k] != kNoColumn) continue;
        out += ',';
        AppendResult(out, p, k);
    }
    // Fields past the header's are kept, after the results.
    for (std::size_t i = p.header.count; i < row.count; ++i) {
        out += ',';
        AppendInputField(out, row, i);
    }
    out += '\n';
}

void BeginSheet(std::string& out, const CsvRecord&, const PlanColumns&) {
    out += "Cut the links marked X, keep those marked . (a - marks a position with no link).\n\n";
}

void AppendSheetBlock(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    out += "Channel " + std::to_string(p.channel) + " (line " + std::to_string(row.line) + "): ";
    out += p.status;
    out += '\n';
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (std::size_t i = 0; i < row.count; ++i) {
        const bool own = i == p.columns.model || i == p.columns.tx || i == p.columns.rx || p.columns.IsResult(i) ||
                         i == p.columns.recorded_tx || i == p.columns.recorded_rx;
        if (own || row.Field(i).empty() || !row.fields[i].clean) continue;
        out += "  " + FieldLabel(p.header, i) + ": " + std::string(row.Field(i)) + "\n";
    }
    if (r.slot != 0) {
        out += "  Model     " + std::string(catalogue.ModelName(r.slot)) + "\n";
        out += "            " + std::string(catalogue.ModelNote(r.slot)) + "\n";
    }
    if (!p.check.empty()) out += "  Check     " + std::string(p.check) + "\n";
    if (p.status != kAccepted) {
        out += '\n';
        return;
    }
    constexpr std::string_view kIndent = "            ";
    const auto warning = [&out, kIndent](std::string_view line) {
        if (!line.empty()) out += std::string(kIndent) + std::string(line) + "\n";
    };
    if (r.tx != 0) {
        out += "  Transmit  " + FormatFreq(r.tx) + " MHz\n";
        warning(p.tx_warning);
        out += BoardMap(r.group, r.tx_links, kIndent);
    }
    if (r.rx != 0) {
        out += "  Receive   " + FormatFreq(r.rx) + " MHz, synthesiser " + FormatFreq(r.rx_synth) + " MHz\n";
        warning(p.rx_warning);
        out += BoardMap(r.group, r.rx_links, kIndent);
    }
    out += '\n';
}

constexpr PlanWriter kWriters[] = {
    {"csv", BeginCsv, AppendCsvRow},      // the plan's columns with the result columns
    {"sheet", BeginSheet, AppendSheetBlock},  // a board map of every channel, for paper
};

}  // namespace

bool PlanColumns::IsResult(std::size_t i) const { return ResultAt(i) != kNoColumn; }

std::size_t PlanColumns::ResultAt(std::size_t i) const {
    for (std::size_t k = 0; k < kResultCount; ++k)
        if (result[k] == i) return k;
    return kNoColumn;
}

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

namespace {

// A check's own work on a row: the recorded links of each side, and the
// frequencies a row leaves empty filled in from them.
class RowCheck {
public:
    RowCheck(const PlanColumns& columns) : columns_(columns) {}

    // Before the channel is judged: fills tx or rx in from their links.
    void Fill(const CsvRecord& row, std::string_view model, std::string_view& tx, std::string_view& rx) {
        filled_tx_.clear();
        filled_rx_.clear();
        const int slot = FindModel(model);
        if (slot == 0) return;
        const int group = ModelCatalogue::GroupOfSlot(slot);
        FillSide(Recorded(row, columns_.recorded_tx), group, 0, tx, filled_tx_);
        FillSide(Recorded(row, columns_.recorded_rx), group, LoadCatalogue().IfOffset(group), rx, filled_rx_);
    }

    // After: the verdict, "match" or what differs.
    void Judge(const CsvRecord& row, const ChannelResult& r, bool accepted) {
        verdict_.clear();
        if (r.group == 0) return;
        bool compared = false;
        JudgeSide("tx", Recorded(row, columns_.recorded_tx), !filled_tx_.empty(), r.group, 0, accepted ? r.tx : 0,
                  r.tx_links, compared);
        JudgeSide("rx", Recorded(row, columns_.recorded_rx), !filled_rx_.empty(), r.group,
                  LoadCatalogue().IfOffset(r.group), accepted ? r.rx : 0, r.rx_links, compared);
        if (verdict_.empty()) verdict_ = compared ? "match" : "no links recorded";
    }

    std::string_view verdict() const { return verdict_; }
    std::string_view filled_tx() const { return filled_tx_; }
    std::string_view filled_rx() const { return filled_rx_; }

private:
    static std::string_view Recorded(const CsvRecord& row, std::size_t column) {
        return column < row.count && row.fields[column].clean ? row.Field(column) : std::string_view();
    }

    static void FillSide(std::string_view links, int group, FreqCount offset, std::string_view& freq,
                         std::string& filled) {
        if (!freq.empty() || links.empty()) return;
        const LinksRead read = ParseLinkLabels(group, links);
        if (!read.error.empty()) return;
        filled = FormatFreqExact(LinksFrequency(group, read.cut) - offset);
        freq = filled;
    }

    void Add(std::string_view part) {
        if (!verdict_.empty()) verdict_ += "; ";
        verdict_ += part;
    }

    void JudgeSide(std::string_view side, std::string_view links, bool filled, int group, FreqCount offset,
                   FreqCount freq, LinkMask expected, bool& compared) {
        if (filled) {
            Add(std::string(side) + " filled in from the links");
            return;
        }
        if (links.empty()) {
            if (freq != 0) Add("no " + std::string(side) + " links recorded");
            return;
        }
        const LinksRead read = ParseLinkLabels(group, links);
        if (!read.error.empty()) {
            Add(std::string(side) + " links: " + read.error);
            return;
        }
        compared = true;
        if (freq != 0 && read.cut == expected) return;
        Add(std::string(side) + " links set " + FormatFreqExact(LinksFrequency(group, read.cut) - offset) + " MHz");
    }

    const PlanColumns& columns_;
    std::string filled_tx_, filled_rx_, verdict_;
};

}  // namespace

int RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
            std::string& error, PlanMode mode) {
    CsvReader reader(std::move(source));
    CsvRecord header;
    if (!reader.Next(header)) {
        error = "varo: " + std::string(name) +
                (reader.failed() ? ": cannot be read: " + std::string(std::strerror(reader.failure()))
                                 : ": no header row (a plan needs model, tx and rx columns)");
        return 2;
    }
    if (const std::string_view problem = ReadingProblem(header, header); !problem.empty()) {
        error = Where(name, header.line) + (problem == kInvalidText ? ": the header is not readable text"
                                            : problem == kLineTooLong ? ": the header is too long " + OverTheLimit()
                                                                      : ": the header has an unterminated quote");
        return 2;
    }
    // The reader reuses its buffer; the header must outlive it.
    header.KeepOwnCopy();
    const std::optional<PlanColumns> cols = FindColumns(header, name, mode, error);
    if (!cols) return 2;
    const bool check = mode == PlanMode::kCheck;
    RowCheck row_check(*cols);
    std::string tx_warning, rx_warning;

    std::string buffer;
    writer.begin(buffer, header, *cols);
    CsvRecord row;
    long channel = 0;
    bool refused = false;
    while (reader.Next(row)) {
        ++channel;
        ChannelResult result;
        std::string_view status = ReadingProblem(row, header);
        tx_warning.clear();
        rx_warning.clear();
        PlanRow out{channel, header, *cols, row, result, status};
        if (status.empty()) {
            std::string_view tx = row.Field(cols->tx), rx = row.Field(cols->rx);
            if (check) row_check.Fill(row, row.Field(cols->model), tx, rx);
            result = EvaluateChannel(row.Field(cols->model), tx, rx);
            status = result.status.empty() ? kAccepted : result.status;
            if (result.status.empty()) {
                if (result.tx != 0) tx_warning = RasterWarning(result.group, "tx", result.tx);
                if (result.rx != 0) rx_warning = RasterWarning(result.group, "rx synthesiser", result.rx_synth);
            }
            if (check) {
                row_check.Judge(row, result, result.status.empty());
                out.check = row_check.verdict();
                out.filled_tx = row_check.filled_tx();
                out.filled_rx = row_check.filled_rx();
            }
        } else if (output.warn) {
            output.warn(Diagnostic(name, row, header, status));
        }
        // A check that finds a board unlike its record fails as a refusal does.
        refused = refused || status != kAccepted || (check && out.check != "match");
        out.status = status;
        out.tx_warning = tx_warning;
        out.rx_warning = rx_warning;
        writer.row(buffer, out);
        if (buffer.size() >= kFlushBytes) {
            if (!output.write(buffer)) return kPlanOutputFailed;
            buffer.clear();
        }
    }
    if (!output.write(buffer)) return kPlanOutputFailed;
    if (reader.failed()) {
        error = Where(name, row.line) + ": reading failed: " + std::strerror(reader.failure());
        return 2;
    }
    return refused ? 1 : 0;
}

}  // namespace varo
