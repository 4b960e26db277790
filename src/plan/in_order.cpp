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
    // Rows on their own are put together in place; numbered ones (the
    // sheet's blocks) appended to a string.
    const RowWriter* const plain = std::get_if<RowWriter>(&writer.row);
    RowText rows;
    std::string blocks;
    if (plain != nullptr) rows.Reserve(kFlushBytes + kRowRoom);
    else blocks.reserve(kFlushBytes + kRowRoom);
    const auto flush = [&] {
        const std::string_view text = plain != nullptr ? rows.text() : std::string_view(blocks);
        if (text.empty() || output.write(text)) {
            rows.Clear();
            blocks.clear();
            return true;
        }
        run.output_failed = true;
        return false;
    };
    long channel = 0;
    CsvRecord record;
    while (reader.Next(record)) {
        const PlanRow row = maker.Row(record, reader.failure());
        if (plain != nullptr) {
            // A row that would not fit in the room left goes after what is
            // written; one that an empty buffer cannot hold (its longest
            // form for many fields is several times the row room) gets room of its own.
            if (!(*plain)(rows, row)) {
                if (!flush()) return run;
                for (std::size_t room = 2 * (kFlushBytes + kRowRoom); !(*plain)(rows, row); room *= 2) rows.Reserve(room);
            }
        } else {
            std::get<NumberedRowWriter>(writer.row)(blocks, row, ++channel);
        }
        if (rows.size() + blocks.size() >= kFlushBytes && !flush()) return run;
    }
    if (!flush()) return run;
    run.refused = maker.refused();
    run.last_line = maker.last_line();
    run.input_failure = reader.failed() ? reader.failure() : 0;
    return run;
}

}  // namespace varo
