// Plan step 8, the run: its header and separator read, then its rows in order or in parts.
#include "plan/plan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "plan/cores.h"
#include "plan/decimal_mark.h"
#include "plan/runs.h"
#include "radio/letters.h"

namespace varo {
namespace {

PlanOutcome Failed(std::string error) { return {PlanOutcome::Kind::kFailed, std::move(error)}; }

std::string HeaderProblem(const CsvRecord& header, int input_failure) {
    if (header.too_long) return ": the header is too long " + OverTheLimit();
    if (header.unterminated_quote) return ": the header has an unterminated quote";
    if (header.input_failed) return ": reading failed: " + std::string(std::strerror(input_failure));
    return {};
}

struct Header {
    CsvRecord record;
    PlanStyle style;
};

// A byte that can separate fields: not one the grammar gives another meaning.
bool CanSeparate(char c) { return c != '"' && c != '\r' && c != '\n' && c != ' '; }

// Excel's own hint, a first line "sep=;": the separator it names, the line
// taken from the intake.
std::optional<char> TakeSeparatorHint(PlanIntake& intake) {
    constexpr std::string_view kHint = "sep=";
    intake.ReadUntil(kHint.size() + 2);
    const std::string_view bytes = intake.pending();
    if (bytes.size() <= kHint.size() || !SameLetters(bytes.substr(0, kHint.size()), kHint)) return std::nullopt;
    const char separator = bytes[kHint.size()];
    std::size_t end = kHint.size() + 1;
    if (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') return std::nullopt;
    if (!CanSeparate(separator)) return std::nullopt;
    if (end < bytes.size()) end += bytes.substr(end, 2) == "\r\n" ? 2 : 1;
    intake.Consume(end, CountLines(bytes.substr(0, end)));
    return separator;
}

// Reads until the first record that is not blank is whole for every scan,
// or longer than a record may be, or the input has ended. Lines of blanks
// before it are taken from the intake as they come.
void ReadFirstRecord(PlanIntake& intake, std::span<FirstRecordScan> scans) {
    for (;;) {
        const std::string_view bytes = intake.pending();
        bool done = true;
        std::size_t blank = bytes.size();
        for (FirstRecordScan& scan : scans) {
            scan.Take(bytes);
            done = done && (scan.whole() || scan.over_limit());
            blank = std::min(blank, scan.begin());
        }
        // A CR may be the first half of a line end: it stays, for its LF
        // to be taken with it; every line before it goes.
        const std::size_t taken = blank > 0 && bytes[blank - 1] == '\r' ? blank - 1 : blank;
        if (taken > 0) {
            intake.Consume(taken, CountLines(bytes.substr(0, taken)));
            for (FirstRecordScan& scan : scans) scan.Forget(taken);
        }
        if (done) return;
        if (intake.ended()) {
            for (FirstRecordScan& scan : scans) scan.Finish(intake.pending().size());
            return;
        }
        intake.ReadUntil(intake.pending().size());
    }
}

// The header, taken from the intake: the first record that is not blank,
// read with the separator a first line "sep=" names, or else the one it
// has most of.
std::optional<Header> ReadHeader(PlanIntake& intake, std::string_view name, std::string& error) {
    std::vector<FirstRecordScan> scans;
    const std::optional<char> hinted = TakeSeparatorHint(intake);
    if (hinted) scans.emplace_back(*hinted);
    else for (char separator : kSeparators) scans.emplace_back(separator);
    ReadFirstRecord(intake, scans);
    const char separator = MostUsedSeparator(scans);
    const auto chosen = std::find_if(scans.begin(), scans.end(),
                                     [separator](const FirstRecordScan& s) { return s.separator() == separator; });
    const std::string_view bytes = intake.pending().substr(0, chosen->end());
    // Reaching a failed read, the header fails as the read did.
    const int failure = bytes.size() == intake.pending().size() ? intake.failure() : 0;
    Header header;
    header.style.separator = separator;
    header.style.byte_order_mark = intake.byte_order_mark();
    header.style.separator_line = hinted.has_value();
    CsvReader reader(ViewSource(bytes, failure), intake.line(), separator);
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
    // The header's fields point into the intake's bytes, which move on.
    header.record.KeepOwnCopy();
    intake.Consume(bytes.size(), CountLines(bytes));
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
    std::optional<Header> header = ReadHeader(intake, name, error);
    if (!header) return Failed(error);
    if (options.shown) header->style.byte_order_mark = false;
    const std::optional<PlanColumns> columns = FindColumns(header->record, name, options.mode, error);
    if (!columns) return Failed(error);
    // The head has no number: it is written before the rows come, which a
    // pipe may bring slowly.
    std::string head;
    writer.begin(head, header->record, *columns, header->style);
    if (!output.write(head)) return {PlanOutcome::Kind::kOutputFailed, {}};
    // The mark is found in the first part of the rows, so that every part
    // writes its numbers alike.
    intake.ReadUntil(kPartBytes);
    header->style.decimal_mark =
        PlanDecimalMark(intake.pending().substr(0, kPartBytes), header->style.separator, *columns);
    const PlanContext context{name, header->record, *columns, header->style, options.mode};

    const unsigned workers = options.workers != 0 ? options.workers : std::min(UsableCores(), 8u);
    const auto* row = std::get_if<RowWriter>(&writer.row);
    // A plan that fits in one part is worked out here, without a thread.
    const bool small = intake.ended() && intake.pending().size() <= kPartBytes;
    const RowsRun run = row != nullptr && workers > 1 && !small
                            ? RunInParts(context, *row, writer, output, intake, workers)
                            : RunInOrder(context, writer, output, intake);
    return Outcome(run, name, header->record.line);
}

}  // namespace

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
