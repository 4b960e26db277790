// Plan step 7, runners: the rows one after another, written as they come.
#include <variant>

#include "plan/runs.h"

namespace varo {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// Room past the flush point for the row that crosses it, made at once: a
// buffer grown by doubling would hold twice the flush point, and three
// times as it grows, where memory is short.
constexpr std::size_t kRowRoom = 64 << 10;

}  // namespace

RowsRun RunInOrder(const PlanContext& context, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake) {
    CsvReader reader(intake.Rest(), intake.line(), context.style.separator);
    return RunInOrder(context, writer, output, reader);
}

RowsRun RunInOrder(const PlanContext& context, const PlanWriter& writer, const PlanOutput& output,
                   CsvReader& reader) {
    RowsRun run;
    RowMaker maker(context, [&output](std::string line) {
        if (output.warn) output.warn(line);
    });
    std::string out;
    out.reserve(kFlushBytes + kRowRoom);
    long channel = 0;
    CsvRecord record;
    const RowWriter* const plain = std::get_if<RowWriter>(&writer.row);
    const auto flush = [&] {
        if (out.empty() || output.write(out)) {
            out.clear();
            return true;
        }
        run.output_failed = true;
        return false;
    };
    while (reader.Next(record)) {
        const PlanRow row = maker.Row(record, reader.failure());
        if (plain != nullptr) {
            // A row that would not fit in the room left goes after what is
            // written, so the buffer never grows (a row's longest form can
            // be several times the row room, for a row of many fields).
            const std::size_t bound = plain->bound(row);
            if (out.size() + bound > out.capacity() && !flush()) return run;
            plain->append(out, row, bound);
        } else {
            std::get<NumberedRowWriter>(writer.row)(out, row, ++channel);
        }
        if (out.size() >= kFlushBytes && !flush()) return run;
    }
    if (!flush()) return run;
    run.refused = maker.refused();
    run.last_line = maker.last_line();
    run.input_failure = reader.failed() ? reader.failure() : 0;
    return run;
}

}  // namespace varo
