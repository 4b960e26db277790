// Plan step 4, columns: where the header's columns are, the output's cells, and why a row cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/csv_reader.h"
#include "plan/vocabulary.h"

namespace varo {

inline constexpr std::string_view kAccepted = "ok";
inline constexpr std::string_view kLineTooLong = "line too long";
inline constexpr std::string_view kInvalidText = "invalid text";
inline constexpr std::string_view kUnterminatedQuote = "unterminated quote";
inline constexpr std::string_view kMoreFields = "more fields than the header";
inline constexpr std::string_view kInputFailed = "the input failed here";

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// The result columns the CSV output writes, in this order. A check reads
// the links columns as what the boards have, and adds the check column.
inline constexpr std::string_view kResultColumns[] = {"tx_links", "rx_synth_mhz", "rx_links",
                                                      "status",   "warning",      "check"};
inline constexpr std::size_t kResultCount = std::size(kResultColumns);
enum ResultColumn : std::size_t { kTxLinks, kRxSynth, kRxLinks, kStatus, kWarning, kCheck };

// What one column of the CSV output holds, worked out once from the header.
struct OutputCell {
    enum Kind : std::uint8_t {
        kField,
        kTx,
        kRx,
        kResult,
        kComputedResults,  // the five a computed plan adds, from tx_links to warning, in one go
    } kind;
    std::size_t index;  // the field's column, or the ResultColumn
};

// Where the plan's own columns are in its header; result columns it
// already has (a plan run again over its own output) are rewritten there.
struct PlanColumns {
    std::size_t model = 0, tx = 0, rx = 0;
    std::size_t result[kResultCount] = {kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn};
    bool written[kResultCount] = {true, true, true, true, true, false};
    // The links the boards have, in a check.
    std::size_t recorded_tx = kNoColumn, recorded_rx = kNoColumn;
    std::vector<std::size_t> result_of;  // for each column of the header: its result, or kNoColumn
    // The CSV output's columns in order: the header's, then the results it
    // does not have. Fields past the header's follow them.
    std::vector<OutputCell> cells;
    bool IsResult(std::size_t i) const { return ResultAt(i) != kNoColumn; }
    std::size_t ResultAt(std::size_t i) const { return i < result_of.size() ? result_of[i] : kNoColumn; }
    // Columns the program reads; every other one is only carried.
    bool IsRead(std::size_t i) const { return i == model || i == tx || i == rx; }
    // Columns varo writes: the results, tx and rx (a check fills them in),
    // and the links (a computed plan's results, which a check reads).
    bool IsWritten(std::size_t i) const {
        return IsResult(i) || i == tx || i == rx || i == recorded_tx || i == recorded_rx;
    }
};

// The columns of a header, or nullopt with the line that says what is missing.
std::optional<PlanColumns> FindColumns(const CsvRecord& header, std::string_view name, PlanMode mode,
                                       std::string& error);

// What stops the row being read as a channel, or empty.
std::string_view ReadingProblem(const CsvRecord& row, const CsvRecord& header, const PlanColumns& columns);
// The bytes of the record, as read, in the plan's own columns: the line
// less the columns varo writes, which kMaxRecordBytes does not count.
std::size_t OwnBytes(const CsvRecord& record, const PlanColumns& columns);

// What a field is called: its column's name, or its number past the header.
std::string FieldLabel(const CsvRecord& header, std::size_t i);
std::string ColumnName(const CsvRecord& header, std::size_t i);
// The same appended to out.
void AppendFieldLabel(std::string& out, const CsvRecord& header, std::size_t i);
void AppendColumnName(std::string& out, const CsvRecord& header, std::size_t i);

// "varo: plan.csv:12"
std::string Where(std::string_view name, long line);
// "(over 64 KiB)"
std::string OverTheLimit();

// The stderr line for a row that could not be read whole.
std::string Diagnostic(std::string_view name, const CsvRecord& row, const CsvRecord& header,
                       const PlanColumns& columns, std::string_view problem);

}  // namespace varo
