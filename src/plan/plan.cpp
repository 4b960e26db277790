#include "plan/plan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <variant>

#include "plan/cores.h"

namespace varo {
namespace {

PlanOutcome Failed(std::string error) { return {PlanOutcome::Kind::kFailed, std::move(error)}; }

std::string HeaderProblem(const CsvRecord& header, int input_failure) {
    if (header.too_long) return ": the header is too long " + OverTheLimit();
    if (header.unterminated_quote) return ": the header has an unterminated quote";
    if (header.input_failed) return ": reading failed: " + std::string(std::strerror(input_failure));
    return {};
}

PlanStyle StyleOf(char separator) { return {separator, separator == ',' ? '.' : ','}; }

struct Header {
    CsvRecord record;
    PlanStyle style;
};

// The header, read from the intake; what the reader read past it goes back.
std::optional<Header> ReadHeader(PlanIntake& intake, std::string_view name, std::string& error) {
    intake.ReadFirstLine(kMaxRecordBytes + 1);
    std::string_view first = intake.pending();
    first.remove_prefix(std::min(first.find_first_not_of("\r\n"), first.size()));
    first = first.substr(0, std::min(first.find_first_of("\r\n"), kMaxRecordBytes));
    Header header{{}, StyleOf(DetectSeparator(first))};
    CsvReader reader(intake.Rest(), header.style.separator);
    reader.StopAtLimit();
    if (!reader.Next(header.record)) {
        error = "varo: " + std::string(name) +
                (reader.failed() ? ": cannot be read: " + std::string(std::strerror(reader.failure()))
                                 : ": no header row (a plan needs model, tx and rx columns)");
        return std::nullopt;
    }
    if (const std::string problem = HeaderProblem(header.record, reader.failure()); !problem.empty()) {
        error = Where(name, header.record.line) + problem;
        return std::nullopt;
    }
    intake.GiveBack(reader.Unread(), reader.line(), reader.after_cr());
    // The reader reuses its buffer; the header must outlive it.
    header.record.KeepOwnCopy();
    return header;
}

PlanOutcome Outcome(const RowsRun& run, std::string_view name, long header_line) {
    if (run.output_failed) return {PlanOutcome::Kind::kOutputFailed, {}};
    if (run.input_failure != 0)
        return Failed(Where(name, run.last_line != 0 ? run.last_line : header_line) +
                      ": reading failed: " + std::strerror(run.input_failure));
    return {run.refused ? PlanOutcome::Kind::kRefused : PlanOutcome::Kind::kAccepted, {}};
}

PlanOutcome Run(PlanIntake& intake, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
                const PlanRunOptions& options) {
    std::string error;
    const std::optional<Header> header = ReadHeader(intake, name, error);
    if (!header) return Failed(error);
    const std::optional<PlanColumns> columns = FindColumns(header->record, name, options.mode, error);
    if (!columns) return Failed(error);
    const PlanContext context{name, header->record, *columns, header->style, options.mode};

    std::string head;
    writer.begin(head, header->record, *columns, header->style);
    if (!output.write(head)) return {PlanOutcome::Kind::kOutputFailed, {}};

    const unsigned workers = options.workers != 0 ? options.workers : std::min(UsableCores(), 8u);
    const auto* row = std::get_if<RowWriter>(&writer.row);
    // A plan that fits in one part is worked out here, without a thread.
    intake.ReadUntil(0);
    const bool small = intake.ended() && intake.pending().size() <= kPartBytes;
    const RowsRun run = row != nullptr && workers > 1 && !small
                            ? RunInParts(context, *row, writer, output, intake, workers)
                            : RunInOrder(context, writer, output, intake);
    return Outcome(run, name, header->record.line);
}

}  // namespace

char DetectSeparator(std::string_view first_line) {
    std::size_t counts[std::size(kSeparators)] = {};
    bool quoted = false;
    for (char c : first_line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (const std::size_t k = kSeparators.find(c); k != std::string_view::npos) ++counts[k];
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < std::size(kSeparators); ++k)
        if (counts[k] > counts[best]) best = k;
    return kSeparators[best];
}

PlanOutcome RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
                    const PlanRunOptions& options) {
    // Made before the run: where memory ran out, the words to say so may not be had.
    std::string out_of_memory = "varo: " + std::string(name) + ": out of memory";
    try {
        PlanIntake intake(std::move(source));
        return Run(intake, name, writer, output, options);
    } catch (const std::bad_alloc&) {
        return Failed(std::move(out_of_memory));
    }
}

}  // namespace varo
