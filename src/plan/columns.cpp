// Plan step 4, columns: the header's columns found, a row's reading problems and their words.
#include "plan/columns.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "radio/letters.h"

namespace varo {
namespace {

constexpr std::string_view kRequired[] = {"model", "tx", "rx"};

// The first column of the header with that name, in any case, or kNoColumn.
std::size_t FindColumn(const CsvRecord& header, std::string_view column) {
    for (std::size_t i = 0; i < header.count; ++i)
        if (header.Clean(i) && SameLetters(header.Field(i), column)) return i;
    return kNoColumn;
}

// Fields past the header's that hold something: they have no column.
bool HasMoreFields(const CsvRecord& row, const CsvRecord& header) {
    for (std::size_t i = header.count; i < row.count; ++i)
        if (!row.Field(i).empty()) return true;
    return false;
}

}  // namespace

std::string Where(std::string_view name, long line) { return "varo: " + std::string(name) + ":" + std::to_string(line); }

std::string OverTheLimit() { return "(over " + std::to_string(kMaxRecordBytes / 1024) + " KiB)"; }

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
    c.result_of.assign(header.count, kNoColumn);
    for (std::size_t k = kResultCount; k-- > 0;)
        if (c.result[k] != kNoColumn) c.result_of[c.result[k]] = k;
    std::size_t* const index[] = {&c.model, &c.tx, &c.rx};
    for (std::size_t k = 0; k < 3; ++k) *index[k] = FindColumn(header, kRequired[k]);
    // Counted as a row is: without the names of the columns varo writes.
    if (OwnBytes(header, c) > kMaxRecordBytes) {
        error = Where(name, header.line) + ": the header is too long " + OverTheLimit();
        return std::nullopt;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        if (*index[k] == kNoColumn) {
            error = Where(name, header.line) + ": the header has no '" + std::string(kRequired[k]) +
                    "' column (a plan needs model, tx and rx)";
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < header.count; ++i) {
        if (c.result_of[i] != kNoColumn) c.cells.push_back({OutputCell::kResult, c.result_of[i]});
        else if (i == c.tx) c.cells.push_back({OutputCell::kTx, i});
        else if (i == c.rx) c.cells.push_back({OutputCell::kRx, i});
        else c.cells.push_back({OutputCell::kField, i});
    }
    const std::size_t before_results = c.cells.size();
    for (std::size_t k = 0; k < kResultCount; ++k)
        if (c.written[k] && c.result[k] == kNoColumn) c.cells.push_back({OutputCell::kResult, k});
    // As nearly every plan has them: the five of a computed plan, and none in its header.
    if (c.cells.size() - before_results == kWarning + 1 && c.cells[before_results].index == kTxLinks &&
        c.cells.back().index == kWarning) {
        c.cells.resize(before_results);
        c.cells.push_back({OutputCell::kComputedResults, 0});
    }
    return c;
}

std::size_t OwnBytes(const CsvRecord& record, const PlanColumns& columns) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < record.count; ++i)
        if (columns.IsWritten(i)) written += record.BytesOf(i);
    return record.bytes - std::min(written, record.bytes);
}

std::string_view ReadingProblem(const CsvRecord& row, const CsvRecord& header, const PlanColumns& columns) {
    const bool marked = row.input_failed || row.too_long || row.unterminated_quote || row.invalid_text;
    const bool long_line = row.bytes > kMaxRecordBytes;
    if (!marked && !long_line && row.count <= header.count) return {};  // as nearly every row is
    if (row.input_failed) return kInputFailed;
    // A quote left open takes the rest of the input, however long: that, not its length, is what is wrong.
    if (row.unterminated_quote) return kUnterminatedQuote;
    if (row.too_long || (long_line && OwnBytes(row, columns) > kMaxRecordBytes)) return kLineTooLong;
    // Text that is not UTF-8 matters only where the program reads it.
    if (!row.Clean(columns.model) || !row.Clean(columns.tx) || !row.Clean(columns.rx)) return kInvalidText;
    if (HasMoreFields(row, header)) return kMoreFields;
    return {};
}

std::string FieldLabel(const CsvRecord& header, std::size_t i) {
    std::string label;
    AppendFieldLabel(label, header, i);
    return label;
}

std::string ColumnName(const CsvRecord& header, std::size_t i) {
    std::string name;
    AppendColumnName(name, header, i);
    return name;
}

void AppendFieldLabel(std::string& out, const CsvRecord& header, std::size_t i) {
    if (i < header.count) {
        out += header.Field(i);
        return;
    }
    char number[24];
    out.append("field ").append(number, static_cast<std::size_t>(std::to_chars(number, std::end(number), i + 1).ptr - number));
}

void AppendColumnName(std::string& out, const CsvRecord& header, std::size_t i) {
    if (i >= header.count) return AppendFieldLabel(out, header, i);
    out += "column '";
    AppendFieldLabel(out, header, i);
    out += '\'';
}

std::string Diagnostic(std::string_view name, const CsvRecord& row, const CsvRecord& header,
                       const PlanColumns& columns, std::string_view problem) {
    std::string line = Where(name, row.line) + ": " + std::string(problem);
    if (problem == kInvalidText) {
        for (std::size_t i : {columns.model, columns.tx, columns.rx})
            if (!row.Clean(i)) return line + " in " + ColumnName(header, i);
    }
    if (problem == kUnterminatedQuote) {
        line += " (it opens on this line and runs to the end of the input";
        if (row.end_line > row.line)
            line += ": lines " + std::to_string(row.line + 1) + " to " + std::to_string(row.end_line) + " are read as its text";
        return line + ")";
    }
    if (problem == kLineTooLong) return line + " " + OverTheLimit();
    if (problem == kInputFailed) return line + " (the record is cut off; it is not worked out)";
    return line;
}

}  // namespace varo
