// Plans as spreadsheets save them: headers after blank lines, Excel's
// separator hint, UTF-16, and a quote left open before many rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan_run.h"

namespace varo {
namespace {

constexpr std::size_t kSteps[] = {1 << 16, 7, 1};
constexpr unsigned kWorkers[] = {kInOrder, kInParts};

std::string Rows(const std::string& row, int count) {
    std::string rows;
    for (int i = 0; i < count; ++i) rows += row;
    return rows;
}

// Every way of reading a plan gives the same run.
PlanRun RunEveryWay(const std::string& text, PlanMode mode = PlanMode::kCompute) {
    const PlanRun first = Plan(text, "csv", mode);
    for (std::size_t step : kSteps)
        for (unsigned workers : kWorkers)
            EXPECT_EQ(Plan(text, "csv", mode, step, workers), first) << step << " bytes a read, " << workers;
    return first;
}

// A quote left open takes the rest of the input as its text, however much
// follows: the row is refused for it, and the lines it takes are named.
TEST(PlanText, AQuoteLeftOpenIsCalledSoAndNamesTheLinesItTakes) {
    for (const std::string line_end : {"\n", "\r\n"}) {
        const std::string header = "model,tx,rx,note" + line_end;
        const std::string open = "L330,171.4875,166.6875,\"oops" + line_end;
        for (int rows : {3, 3000, 12000}) {  // under, over and far over a record's limit and a part
            std::string after = Rows("L330,171.4875,166.6875,n" + line_end, rows);
            const PlanRun run = RunEveryWay(header + open + after);
            EXPECT_EQ(run.code, 1);
            const std::size_t header_end = run.out.find('\n') + 1;
            const std::string row = run.out.substr(header_end);
            EXPECT_TRUE(row.starts_with("L330,171.4875,166.6875,")) << rows;
            EXPECT_TRUE(row.ends_with(",,,,unterminated quote,\n")) << rows;
            EXPECT_EQ(run.warnings, (std::vector<std::string>{
                                        "varo: plan.csv:2: unterminated quote (it opens on this line and runs to the "
                                        "end of the input: lines 3 to " + std::to_string(rows + 2) +
                                        " are read as its text)"}))
                << rows;
        }
    }
}

const std::string kMark = "\xEF\xBB\xBF";
const std::string kSemicolonRow = "L330;171,4875;166,6875\n";
const std::string kSemicolonResult =
    "model;tx;rx;tx_links;rx_synth_mhz;rx_links;status;warning\n"
    "L330;171,4875;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;\n";

// The separator is the header's own, wherever the header starts and
// whatever its first cell holds.
TEST(PlanText, TheSeparatorIsTheHeadersWhateverComesBeforeIt) {
    struct Case { const char* name; std::string before; };
    const Case cases[] = {
        {"a line of blanks", "   \n"},
        {"a byte-order mark and a blank line", "\xEF\xBB\xBF\r\n"},
        {"blank lines of every line end", "\r\n\n \r\r \n"},
        {"Excel's hint", "sep=;\n"},
        {"Excel's hint in capitals with a CRLF", "SEP=;\r\n"},
        {"a byte-order mark and Excel's hint", "\xEF\xBB\xBFsep=;\n"},
    };
    for (const Case& k : cases) {
        const PlanRun run = RunEveryWay(k.before + "model;tx;rx\n" + kSemicolonRow);
        const std::string mark = k.before.starts_with(kMark) ? kMark : "";
        const std::string hint = k.before.find("=;") != std::string::npos ? "sep=;\n" : "";
        EXPECT_EQ(run.out, mark + hint + kSemicolonResult) << k.name;
        EXPECT_EQ(run.code, 0) << k.name << run.error;
    }
    // A line break in the first cell (Excel's Alt-Enter) is the cell's.
    const PlanRun broken = RunEveryWay("\"unit\nname\";model;tx;rx\nvan;" + kSemicolonRow);
    EXPECT_EQ(broken.out,
              "\"unit\nname\";model;tx;rx;tx_links;rx_synth_mhz;rx_links;status;warning\n"
              "van;L330;171,4875;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;\n");
    // The header's line is where it is, blank lines and hint counted; a
    // hint is the first line or none.
    EXPECT_EQ(Plan("\n  \nsep=;\nmodel;tx;rx\n").error,
              "varo: plan.csv:3: the header has no 'model' column (a plan needs model, tx and rx)");
    EXPECT_EQ(Plan("sep=;\r\n\nunit;tx;rx\n").error,
              "varo: plan.csv:3: the header has no 'model' column (a plan needs model, tx and rx)");
}

// Excel's hint names any separator; it outweighs what the header has most of.
TEST(PlanText, ExcelsSeparatorHintIsHonoured) {
    const PlanRun bar = RunEveryWay("sep=|\nmodel|tx|rx|note\nL330|171,4875||\"a|b\"\n");
    EXPECT_EQ(bar.out, "sep=|\nmodel|tx|rx|note|tx_links|rx_synth_mhz|rx_links|status|warning\n"
                       "L330|171,4875||\"a|b\"|N9 N7 N5 N3 N2 N0 A5 A2 A1|||ok|\n");
    const PlanRun comma = RunEveryWay("sep=,\nmodel,tx,rx,a;b;c;d\nL330,171.4875,,\n");
    EXPECT_EQ(comma.out, "sep=,\nmodel,tx,rx,a;b;c;d,tx_links,rx_synth_mhz,rx_links,status,warning\n"
                         "L330,171.4875,,,N9 N7 N5 N3 N2 N0 A5 A2 A1,,,ok,\n");
    // Not a hint: a line that only starts so is the header.
    EXPECT_EQ(Plan("sep=;x\nmodel;tx;rx\n").error,
              "varo: plan.csv:1: the header has no 'model' column (a plan needs model, tx and rx)");
}

std::string Utf16(const std::string& ascii_and_latin1, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii_and_latin1) {
        const std::string unit{'\0', c};
        bytes += big_endian ? unit : std::string{c, '\0'};
    }
    return bytes;
}

// A spreadsheet's "Unicode text" is read as the same plan in UTF-8; the
// output is UTF-8, with its mark.
TEST(PlanText, UnicodeTextIsReadAsUtf8) {
    const std::string tabs = "model\ttx\trx\tnote\r\nL330\t171,4875\t166,6875\t\xE9t\xE9\r\n";
    const std::string want = "model\ttx\trx\tnote\ttx_links\trx_synth_mhz\trx_links\tstatus\twarning\n"
                             "L330\t171,4875\t166,6875\t\xC3\xA9t\xC3\xA9\tN9 N7 N5 N3 N2 N0 A5 A2 A1\t145,2875\t"
                             "N9 N6 N2 N0 A2 A1\tok\t\n";
    for (bool big_endian : {false, true}) {
        const PlanRun run = RunEveryWay(Utf16(tabs, big_endian));
        EXPECT_EQ(run.out, kMark + want) << big_endian;
        EXPECT_EQ(run.code, 0) << run.error;
    }
    // Cut off inside a character: the record it cuts is not worked out.
    const std::string cut = Utf16("model,tx,rx\nL330,171.4875,166.6875\n", false);
    const PlanRun odd = RunEveryWay(cut.substr(0, cut.size() - 7));
    EXPECT_EQ(odd.code, 2);
    EXPECT_TRUE(odd.error.starts_with("varo: plan.csv:2: reading failed: ")) << odd.error;
    EXPECT_EQ(odd.out.find("ok"), std::string::npos) << odd.out;
}

// A plan that began with a byte-order mark (a spreadsheet's "CSV UTF-8")
// gives a csv output that begins with one, once, however it was read, so
// the spreadsheet reads the output as UTF-8 too. The sheet, for paper and
// the terminal, has none.
TEST(PlanText, TheByteOrderMarkIsKeptInTheCsvOutput) {
    const std::string plan = "model,tx,rx,note\n" + Rows("L330,171.4875,166.6875,\xC3\xA9t\xC3\xA9\n", 9000);
    const PlanRun plain = RunEveryWay(plan);
    ASSERT_EQ(plain.code, 0) << plain.error;
    ASSERT_FALSE(plain.out.starts_with(kMark));
    const PlanRun marked = RunEveryWay(kMark + plan);
    EXPECT_EQ(marked.out, kMark + plain.out);
    EXPECT_EQ(marked.code, 0) << marked.error;
    // A mark in a later row is that row's text, not the input's.
    EXPECT_FALSE(RunEveryWay(plan + kMark + "L330,171.4875,,\n").out.starts_with(kMark));
    for (const std::string& input : {kMark + plan, Utf16("model,tx,rx\nL330,171.4875,166.6875\n", false)}) {
        const PlanRun sheet = Plan(input, "sheet");
        EXPECT_EQ(sheet.code, 0) << sheet.error;
        EXPECT_FALSE(sheet.out.empty());
        EXPECT_FALSE(sheet.out.starts_with(kMark));
    }
}

// The hint begins the csv output too, after the byte-order mark where the
// plan has one, so that a spreadsheet in any locale opens it in columns;
// a plan run again over its own output keeps the one line. The sheet,
// which is no CSV, has none.
TEST(PlanText, TheSeparatorHintBeginsTheCsvOutput) {
    const std::string rows = "model;tx;rx\n" + Rows(kSemicolonRow, 4000);
    struct Case { const char* name; std::string plan, begins; };
    const Case cases[] = {
        {"Excel's hint", "sep=;\r\n" + rows, "sep=;\nmodel;"},
        {"a byte-order mark and the hint", kMark + "sep=;\n" + rows, kMark + "sep=;\nmodel;"},
        {"Unicode text with a tab named", Utf16("sep=\t\nmodel\ttx\trx\nL330\t171,4875\t\n", false),
         kMark + "sep=\t\nmodel\t"},
        {"no hint", rows, "model;"},
    };
    for (const Case& k : cases) {
        const PlanRun run = RunEveryWay(k.plan);
        EXPECT_EQ(run.code, 0) << k.name << run.error;
        EXPECT_TRUE(run.out.starts_with(k.begins)) << k.name << ": " << run.out.substr(0, 40);
        EXPECT_EQ(RunEveryWay(run.out).out, run.out) << k.name << ", run again over its own output";
        EXPECT_TRUE(Plan(k.plan, "sheet").out.starts_with("Cut the links")) << k.name;
    }
}

// Every number the output writes has the decimal mark the plan's own
// numbers have, whatever the separator and the encoding: that of the
// first tx or rx value with a mark, in the first part of the rows; where
// none has one, a comma where the separator is not a comma. A value in
// the other mark comes back in the plan's.
TEST(PlanText, NumbersComeBackInTheMarkOfThePlansOwn) {
    const std::string head = "model;tx;rx;tx_links;rx_synth_mhz;rx_links;status;warning\n";
    const std::string whole_rows = Rows("L370;440;420\n", 6000);  // past the first part
    const std::string whole_out = Rows("L370;440;420;N9 N5 N2 N1;398,6;N8 N7 N6 N5 N4 N1 A4;ok;\n", 6000);
    struct Case { const char* name; std::string plan, out; };
    const Case cases[] = {
        {"semicolons and points", "model;tx;rx\nL330;171.4876;166.6875\n",
         head + "L330;171.4876;166.6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145.2875;N9 N6 N2 N0 A2 A1;ok;"
                "tx 171.4876 MHz is off the 6.25 kHz raster: the links set 171.4875 MHz\n"},
        {"semicolons and commas", "model;tx;rx\nL330;171,4876;166,6875\n",
         head + "L330;171,4876;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;"
                "tx 171,4876 MHz is off the 6,25 kHz raster: the links set 171,4875 MHz\n"},
        {"an English spreadsheet's Unicode text: tabs and points",
         Utf16("model\ttx\trx\r\nL330\t171.4875\t166.6875\r\nL370\t440\t419.6\r\n", false),
         kMark + "model\ttx\trx\ttx_links\trx_synth_mhz\trx_links\tstatus\twarning\n"
                 "L330\t171.4875\t166.6875\tN9 N7 N5 N3 N2 N0 A5 A2 A1\t145.2875\tN9 N6 N2 N0 A2 A1\tok\t\n"
                 "L370\t440\t419.6\tN9 N5 N2 N1\t398.2\tN8 N7 N6 N5 N4 N0 A5 A4\tok\t\n"},
        {"commas between commas, quoted", "model,tx,rx\nL330,\"171,4875\",\"166,6875\"\n",
         "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
         "L330,\"171,4875\",\"166,6875\",N9 N7 N5 N3 N2 N0 A5 A2 A1,\"145,2875\",N9 N6 N2 N0 A2 A1,ok,\n"},
        {"a whole first frequency: the rx is the witness", "model;tx;rx\nL370;440;419.6\n",
         head + "L370;440;419.6;N9 N5 N2 N1;398.2;N8 N7 N6 N5 N4 N0 A5 A4;ok;\n"},
        {"one value in the other mark is written in the plan's",
         "model;tx;rx\nL330;171.4875;166,6875\nL330;\"171,4875\";166.6875\n",
         head + "L330;171.4875;166.6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145.2875;N9 N6 N2 N0 A2 A1;ok;\n"
                "L330;171.4875;166.6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145.2875;N9 N6 N2 N0 A2 A1;ok;\n"},
        {"no mark in the first part: the separator's", "model;tx;rx\n" + whole_rows + "L370;440.5;420\n",
         head + whole_out + "L370;440,5;420;N9 N5 N2 N1 A5 A3;398,6;N8 N7 N6 N5 N4 N1 A4;ok;\n"},
        {"a mark in the first part", "model;tx;rx\n" + Rows("L370;440;420\n", 3000) + "L370;440.5;420\n",
         head + Rows("L370;440;420;N9 N5 N2 N1;398.6;N8 N7 N6 N5 N4 N1 A4;ok;\n", 3000) +
             "L370;440.5;420;N9 N5 N2 N1 A5 A3;398.6;N8 N7 N6 N5 N4 N1 A4;ok;\n"},
    };
    for (const Case& k : cases) EXPECT_EQ(RunEveryWay(k.plan).out, k.out) << k.name;
    // A check's filled-in frequency and verdict too.
    const PlanRun check = RunEveryWay("model;tx;rx;tx_links;rx_links\n"
                                      "L330;171.4875;;N9 N7 N5 N3 N2 N0 A5 A2 A0;N9 N6 N2 N0 A2 A1\n",
                                      PlanMode::kCheck);
    EXPECT_EQ(check.out, "model;tx;rx;tx_links;rx_links;rx_synth_mhz;status;warning;check\n"
                         "L330;171.4875;166.6875;N9 N7 N5 N3 N2 N0 A5 A2 A0;N9 N6 N2 N0 A2 A1;145.2875;ok;;"
                         "\"tx links set 171.48125 MHz; rx filled in from the links\"\n");
}

// Shown as it is written (a terminal, a console) the csv output has no
// mark, which would show as a blank cell or as "∩╗┐"; the rest is the same.
TEST(PlanText, AShownOutputHasNoByteOrderMark) {
    const std::string plan = "model,tx,rx\nL330,171.4875,166.6875\n";
    for (const std::string& input : {kMark + plan, Utf16(plan, true)}) {
        std::string out;
        PlanRunOptions options;
        options.shown = true;
        const PlanOutcome outcome = RunPlan(FromText(input), "plan.csv", *FindPlanWriter("csv"),
                                            {[&](std::string_view s) { out += s; return true; }, [](std::string_view) {}},
                                            options);
        EXPECT_EQ(outcome.ExitCode(), 0);
        EXPECT_EQ(kMark + out, RunEveryWay(input).out);
    }
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// The last column of each row of the output, read back.
std::vector<std::string> LastColumn(const std::string& out, char separator) {
    CsvReader reader(FromText(out), separator);
    CsvRecord r;
    std::vector<std::string> last;
    while (reader.Next(r)) last.emplace_back(r.Field(r.count - 1));
    last.erase(last.begin());  // the header's
    return last;
}

// A check says what it found in the user's own words, and its numbers in the plan's style.
TEST(PlanText, ACheckQuotesTheUsersTextAsItCame) {
    const std::string plan = "model;tx;rx;tx_links\n"
                             "L330;171,4875;;N9 N7 N5 N3 N2 N0 A5 A2\xA0" "A1\n"  // a Latin-1 no-break space
                             "L330;171,4875;;N9 N7 Z1.5\n"
                             "L330;171,4875;;N9 N7 N5 N3 N2 N0 A5 A2 A0\n";
    const PlanRun run = RunEveryWay(plan, PlanMode::kCheck);
    EXPECT_EQ(run.code, 1);
    const std::vector<std::string> checks = LastColumn(run.out, ';');
    ASSERT_EQ(checks.size(), 3u) << run.out;
    EXPECT_EQ(checks[0], "tx links cannot be read (see the warning)");
    EXPECT_TRUE(checks[1].starts_with("tx links: 'Z1.5' is not a link of this board")) << checks[1];
    EXPECT_EQ(checks[2], "tx links set 171,48125 MHz");
}

// The sheet's frequencies are in the plan's decimal mark, as its warnings are.
TEST(PlanText, TheSheetWritesFrequenciesInThePlansStyle) {
    struct Case { std::string plan; std::vector<std::string> lines; };
    const Case cases[] = {
        {"model;tx;rx\nL330;171,487;166,6875\n",
         {"  Transmit  171,487 MHz", "            tx 171,4870 MHz is off the 6,25 kHz raster: the links set 171,48125 MHz",
          "  Receive   166,6875 MHz, synthesiser 145,2875 MHz"}},
        {"model;tx;rx\nL330;171.487;166.6875\n",
         {"  Transmit  171.487 MHz", "            tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz",
          "  Receive   166.6875 MHz, synthesiser 145.2875 MHz"}},
        {"model,tx,rx\nL330,171.487,166.6875\n",
         {"  Transmit  171.487 MHz", "            tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz",
          "  Receive   166.6875 MHz, synthesiser 145.2875 MHz"}},
    };
    for (const Case& k : cases) {
        const std::string sheet = Plan(k.plan, "sheet").out;
        for (const std::string& line : k.lines) EXPECT_NE(sheet.find("\n" + line + "\n"), std::string::npos) << line << "\n" << sheet;
    }
}

}  // namespace
}  // namespace varo
