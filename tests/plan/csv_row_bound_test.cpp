// The room a CSV row is written in: no row of any shape writes more than
// its bound, rows made to take the most of it included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "plan/columns.h"
#include "plan/csv_format.h"
#include "plan/csv_reader.h"
#include "plan/rows.h"
#include "plan_run.h"

namespace varo {
namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

struct Bound {
    std::size_t rows = 0;
    std::size_t most_over = 0;  // the most bytes a row wrote past its bound
};

// Every row of the plan worked out and written as CSV, beside its bound;
// its numbers in the decimal mark given.
Bound WriteEveryRow(const std::string& plan, char separator, PlanMode mode, char decimal_mark) {
    Bound bound;
    CsvReader reader(FromText(plan), separator);
    CsvRecord header;
    if (!reader.Next(header)) return bound;
    header.KeepOwnCopy();
    std::string error;
    const std::optional<PlanColumns> columns = FindColumns(header, "bound.csv", mode, error);
    if (!columns) return bound;
    const PlanStyle style{separator, decimal_mark};
    const PlanContext context{"bound.csv", header, *columns, style, mode};
    RowMaker maker(context, {});
    CsvRecord record;
    // Room to spare beyond any row, so that a row past its bound writes
    // into this buffer's own bytes and is reported, not a heap overwritten.
    RowText out;
    out.Reserve(1 << 20);
    while (reader.Next(record)) {
        const PlanRow row = maker.Row(record, reader.failure());
        out.Clear();
        EXPECT_TRUE(AppendCsvRow(out, row));
        ++bound.rows;
        bound.most_over = std::max(bound.most_over, out.size() - std::min(out.size(), CsvRowBound(row)));
    }
    return bound;
}

// Rows that fill the terms of the room that grow with the input, each far
// past the rest of the room: many fields of one quote (each doubled, then
// quoted; past the header, where the room for separators is least), a warning that names many columns of quotes, and a check's
// verdict that quotes back labels of quotes. Then the other results at
// their longest: the link words, a refused row's status, warnings on both
// sides, a check's filled-in frequencies.
TEST(CsvRowBound, RowsThatTakeTheMostRoom) {
    const auto repeated = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::string quote = Quoted("\""), quotes = Quoted(std::string(300, '"'));
    struct Case {
        const char* what;
        std::string header, row;
        PlanMode mode = PlanMode::kCompute;
    };
    const Case cases[] = {
        {"fields of one quote past the header", "model,tx,rx", "L330,171.4875,166.6875" + repeated("," + quote, 400)},
        {"fields of one quote", "model,tx,rx" + repeated("," + quote, 400),
         "L330,171.4875,166.6875" + repeated("," + quote, 400)},
        {"a warning naming columns of quotes", "model,tx,rx" + repeated("," + quote, 100),
         "L330,171.4875,166.6875" + repeated(",\xFF", 100)},
        {"a check quoting labels of quotes", "model,tx,rx,tx_links,rx_links,check",
         "L330,171.4875,166.6875," + quotes + "," + quotes + ",", PlanMode::kCheck},
        {"the longest link words", "tx_links,rx_synth_mhz,rx_links,model,tx,rx", ",,,L370,479.9875,479.9875"},
        {"a refused row quotes its status", "model,tx,rx,status", "L330,\"1,5\",\"x\"\"y\",\xFF"},
        {"warnings on both sides and no frequency", "model,tx,rx,warning,note",
         "L330,171.48751,0,,\"" + std::string(40, '\n') + "\""},
        {"a check fills both sides in", "model,tx,rx,tx_links,rx_links,check",
         "L330,,,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1,", PlanMode::kCheck},
    };
    for (const Case& k : cases) {
        for (const char separator : kSeparators) {
            std::string header = k.header, row = k.row;
            if (separator != ',') {
                // The same plan in the separator's style: its commas become
                // the separator outside quotes, and a decimal comma inside.
                for (std::string* text : {&header, &row}) {
                    bool quoted = false;
                    for (char& c : *text) {
                        if (c == '"') quoted = !quoted;
                        else if (!quoted && c == ',') c = separator;
                        else if (!quoted && c == '.') c = ',';
                    }
                }
            }
            // Decimal commas between commas are quoted, the synthesiser's too.
            for (const char mark : {'.', ','}) {
                const Bound bound = WriteEveryRow(header + "\n" + row + "\n", separator, k.mode, mark);
                EXPECT_EQ(bound.rows, 1u) << k.what;
                EXPECT_EQ(bound.most_over, 0u) << k.what << ", separator " << separator << ", mark " << mark;
            }
        }
    }
}

// Plans of random shape from the pieces that make rows long.
TEST(CsvRowBound, RandomPlansStayInTheirRoom) {
    const std::vector<std::string> names = {"model", "tx", "rx", "tx_links", "rx_links", "rx_synth_mhz", "status",
                                            "warning", "check", "note", Quoted("\"\""), Quoted("a,b;c\td"), "\xFF"};
    const std::vector<std::string> texts = {"", "L330", "L370", "Helnix", "171.4875", "166.6875", "171.48751", "0",
                                            ".", "1,5", "462.4875", "N9 N7 N5 N3 N2 N0 A5 A2 A1", "E D B A 8 6 5",
                                            "\xFF", "\x01", Quoted(std::string(20, '"')), Quoted("a,b;c\td\r\n"),
                                            "  padded  ", Quoted(" x ")};
    std::mt19937 random(27);
    const auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::size_t rows = 0;
    for (int plan = 0; plan < 300; ++plan) {
        const char separator = kSeparators[static_cast<std::size_t>(plan) % kSeparators.size()];
        const PlanMode mode = plan % 2 == 0 ? PlanMode::kCompute : PlanMode::kCheck;
        const std::string sep(1, separator);
        std::string text = "model" + sep + "tx" + sep + "rx";
        const int columns = static_cast<int>(random() % 6);
        for (int c = 0; c < columns; ++c) text += sep + pick(names);
        text += '\n';
        for (int r = 0; r < 20; ++r) {
            const int fields = 3 + columns + static_cast<int>(random() % 4) - 1;
            for (int f = 0; f < fields; ++f) text += (f > 0 ? sep : "") + pick(texts);
            text += '\n';
        }
        const Bound bound = WriteEveryRow(text, separator, mode, plan % 3 == 0 ? ',' : '.');
        rows += bound.rows;
        ASSERT_EQ(bound.most_over, 0u) << text;
    }
    EXPECT_GT(rows, 5000u);  // the plans' headers were read, and their rows written
}

}  // namespace
}  // namespace varo
