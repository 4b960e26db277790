#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plan_run.h"
#include "plan/csv_format.h"
#include "plan/csv_reader.h"
#include "plan/plan.h"
#include "radio/board_map.h"
#include "radio/link_code.h"

namespace varo {
namespace {

std::vector<std::vector<std::string>> ReadAll(const std::string& text, std::size_t step = 1 << 16) {
    CsvReader reader(FromText(text, step));
    CsvRecord r;
    std::vector<std::vector<std::string>> rows;
    while (reader.Next(r)) {
        std::vector<std::string> row;
        for (std::size_t i = 0; i < r.count; ++i) row.emplace_back(r.Field(i));
        if (r.too_long) row = {"<too long>"};
        if (r.invalid_text) row = {"<invalid>"};
        rows.push_back(row);
    }
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

// The line each record starts on.
std::vector<long> LinesOf(const std::string& text) {
    CsvReader reader(FromText(text));
    CsvRecord r;
    std::vector<long> lines;
    while (reader.Next(r)) lines.push_back(r.line);
    return lines;
}

TEST(CsvReader, EdgeCases) {
    struct Case { const char* name; std::string text; Rows want; };
    const Case cases[] = {
        {"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"crlf and no final newline", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"lone cr", "a\r1\r", {{"a"}, {"1"}}},
        {"bom", "\xEF\xBB\xBFmodel,tx\n", {{"model", "tx"}}},
        {"quotes", "\"a,b\",\"say \"\"hi\"\"\",\"\"\n", {{"a,b", "say \"hi\"", ""}}},
        {"line breaks in quotes as they came", "\"two\r\nlines\",\"cr\ronly\",x\n", {{"two\r\nlines", "cr\ronly", "x"}}},
        {"blanks around", "  a  ,\t b\t,\" c \" \n", {{"a", "\t b\t", " c  "}}},
        {"blank lines", "\n\na\n   \n\r\nb\n\n", {{"a"}, {"b"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"quoted empty is a row", "\"\"\n", {{""}}},
        {"text after a closing quote", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        {"blanks after a closing quote", "\"a\" b,\"c\"  d \n", {{"a b", "c  d "}}},
        {"a stray quote in plain text", "5\" disk, x\"y z\n", {{"5\" disk", "x\"y z"}}},
        {"semicolons are text", "a;b,c\n", {{"a;b", "c"}}},
        {"unterminated quote", "\"abc", {{"abc"}}},
        {"invalid utf-8", "ok\n\xC3\x28,x\nnext\n", {{"ok"}, {"<invalid>"}, {"next"}}},
        {"binary junk", std::string("a\0b,c\n", 6) + "d\n", {{"<invalid>"}, {"d"}}},
        {"utf-8 text", "Zürich,€\n", {{"Zürich", "€"}}},
        {"many fields", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,\"20\",21\n",
         {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19",
           "20", "21"}}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(ReadAll(k.text), k.want) << k.name;
        EXPECT_EQ(ReadAll(k.text, 1), k.want) << k.name << " byte by byte";
    }
}

TEST(CsvReader, OverlongRecordIsRefusedAndTheRunGoesOn) {
    const std::size_t over = kMaxLineBytes + 100;
    const std::string text = "h\n" + std::string(over, 'x') + "\nafter\n\"" + std::string(over, ',') + "\"\n" +
                             std::string(over, ',') + "\nlast\n";
    EXPECT_EQ(ReadAll(text), (Rows{{"h"}, {"<too long>"}, {"after"}, {"<too long>"}, {"<too long>"}, {"last"}}));
}

TEST(CsvReader, LineNumbersCountPhysicalLines) {
    EXPECT_EQ(LinesOf("a\n\n\"b\nc\"\r\nd\n"), (std::vector<long>{1, 3, 5}));
}

TEST(CsvWriter, QuotesOnlyWhereNeeded) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {" lead", "\" lead\""}, {"", ""}, {"\"", "\"\"\"\""},
        {"\"\"x\"", "\"\"\"\"\"x\"\"\""},
        // Texts as long as a row's warnings take another search.
        {"tx 171.4870 MHz is off the 6.25 kHz raster", "tx 171.4870 MHz is off the 6.25 kHz raster"},
        {"tx 171.4870 MHz is off the raster; rx too", "tx 171.4870 MHz is off the raster; rx too"},
        {"a note that runs on, past thirty-two bytes", "\"a note that runs on, past thirty-two bytes\""},
        {"a note that says \"see the van\" and more", "\"a note that says \"\"see the van\"\" and more\""},
        {"a note that ends in a line break here\r\n", "\"a note that ends in a line break here\r\n\""},
    };
    for (const auto& [field, want] : cases) {
        std::string out;
        AppendCsvField(out, field);
        EXPECT_EQ(out, want);
    }
}

TEST(Plan, TheTypicalChannel) {
    const PlanRun run = Plan("model,tx,rx\nL330,171.4875,166.6875\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,145.2875,N9 N6 N2 N0 A2 A1,ok,\n");
}

TEST(Plan, StatusesAndTheirPrecedence) {
    struct Case { const char* row; const char* status; };
    const Case cases[] = {
        {"L330,171.4875,166.6875", "ok"},
        {"2,171.4875,", "ok"},
        {"l335,,166.6875", "ok"},
        {"HELNIX,175,", "ok"},
        {"L375,171,166", "unknown model"},
        {"7,171,166", "unknown model"},
        {",171,166", "unknown model"},
        {"L330,1.2.3,1.23456", "Invalid frequency"},
        {"L330,171.4875,1.23456", "Too many decimal places"},
        {"L330,1.23456,1.2.3", "Too many decimal places"},
        {"L330,171x,166", "Invalid frequency"},
        {"L330,171.48750,166", "Too many decimal places"},
        {"L330,123456789,166", "Invalid frequency"},
        {"L330,200,200", "The receive frequency is out of range"},
        {"L330,200,", "The transmit frequency is out of range"},
        {"L330,0.05,", "The transmit frequency is out of range"},
        {"L370,410,480", "The frequencies must both in the same range"},
        {"L370,460,480", "ok"},
        {"L330,,", "Please enter frequencies first"},
        {"L330,000,.", "Please enter frequencies first,tx '000' counts as no frequency; rx '.' counts as no frequency"},
        {"L330,171.4875,0", "ok,rx '0' counts as no frequency"},
        {"zz,1.2.3,", "unknown model"},
    };
    for (const Case& k : cases) {
        const PlanRun run = Plan(std::string("model,tx,rx\n") + k.row + "\n");
        const std::string status(k.status);
        const std::string want = status.find(',') == std::string::npos ? status + "," : status;
        EXPECT_TRUE(run.out.ends_with("," + want + "\n")) << k.row << ": " << run.out;
        EXPECT_EQ(run.code, std::string(k.status).starts_with("ok") ? 0 : 1) << k.row;
    }
}

TEST(Plan, ColumnsInAnyOrderCarriedThroughAndShortRowsPadded) {
    const PlanRun run = Plan("Name, RX ,tx,MODEL\n\"Depot, north\",166.6875,171.4875,L330\nshort\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out,
              "Name,RX,tx,MODEL,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "\"Depot, north\",166.6875,171.4875,L330,N9 N7 N5 N3 N2 N0 A5 A2 A1,145.2875,N9 N6 N2 N0 A2 A1,ok,\n"
              "short,,,,,,,unknown model,\n");
    // Empty fields keep their places, the first one too.
    EXPECT_EQ(Plan("note,model,tx,rx\n,L330,,166.6875\n").out,
              "note,model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              ",L330,,166.6875,,145.2875,N9 N6 N2 N0 A2 A1,ok,\n");
}

TEST(Plan, EveryRowGivesOneRowInOrderAndJunkIsRefused) {
    const PlanRun run = Plan("model,tx,rx\n\xEF\xBB\xBF" "L310,70,\n\xFF\xFE,1,2\nL310," + std::string(kMaxLineBytes, '7') +
                             ",\nL310,88,\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out,
              "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "\xEF\xBB\xBFL310,70,,,,,unknown model,\n"
              "\xFF\xFE,1,2,,,,invalid text,\n"
              "L310,,,,,,line too long,\n"
              "L310,88,,N8 N6 N5,,,ok,\n");
}

TEST(Plan, LinksThatDoNotMakeTheFrequencyAreWarnedOf) {
    const PlanRun run = Plan("model,tx,rx\nL330,171.4870,171.4870\nL330,171.4875,\nL370,462.4876,\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "L330,171.4870,171.4870,N9 N7 N5 N3 N2 N0 A5 A2 A0,150.087,N9 N6 N4 N3 A3 A2 A0,ok,"
              "tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz; "
              "rx synthesiser 150.0870 MHz is off the 6.25 kHz raster: the links set 150.08125 MHz\n"
              "L330,171.4875,,N9 N7 N5 N3 N2 N0 A5 A2 A1,,,ok,\n"
              "L370,462.4876,,N9 N6 N1 A2 A1 A0,,,ok,"
              "tx 462.4876 MHz is off the 12.5 kHz raster: the links set 462.4875 MHz\n");
    const PlanRun sheet = Plan("model,tx,rx\nL330,171.4870,\n", "sheet");
    EXPECT_NE(sheet.out.find("  Transmit  171.487 MHz\n"
                             "            tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz\n"
                             "            N9 N8"),
              std::string::npos);
}

// A check reads the links columns as what the boards have.
TEST(Plan, CheckComparesTheRecordedLinks) {
    struct Case { const char* row; const char* out; int code; };
    const Case cases[] = {
        {"L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,n9 n6 n2 n0 a2 a1",
         "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,n9 n6 n2 n0 a2 a1,145.2875,ok,,match", 0},
        {"L330,171.4875,,\"N9,N7,N5,N3,N2,N0,A5,A1\",",
         "L330,171.4875,,\"N9,N7,N5,N3,N2,N0,A5,A1\",,,ok,,tx links set 171.4625 MHz", 1},
        {"L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9",
         "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9,145.2875,ok,,rx links set 149.4 MHz", 1},
        {"L330,,,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1",
         "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1,145.2875,ok,,"
         "tx filled in from the links; rx filled in from the links", 1},
        {"L330,,,N9 N7 N5 N3 N2 N0 A5 A2 A0,",
         "L330,171.48125,,N9 N7 N5 N3 N2 N0 A5 A2 A0,,,Too many decimal places,,tx filled in from the links", 1},
        {"L330,171.4875,,,", "L330,171.4875,,,,,ok,,no tx links recorded", 1},
        {"L330,200,,N9,", "L330,200,,N9,,,The transmit frequency is out of range,,tx links set 128 MHz", 1},
        {"L330,171.4875,,X9,", "L330,171.4875,,X9,,,ok,,tx links: 'X9' is not a link of this board; "
                               "the links of this board are N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", 1},
        {"L310,70,,N9,", "L310,70,,N9,,,ok,,tx links: 'N9' has no link on this board; "
                          "the links of this board are N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", 1},
        {"helnix,175,,E D B A 8 6 5,", "helnix,175,,E D B A 8 6 5,,,ok,,match", 0},
        {"L999,175,,N9,", "L999,175,,N9,,,unknown model,,", 1},
    };
    const std::string header = "model,tx,rx,tx_links,rx_links\n";
    for (const Case& k : cases) {
        const PlanRun run = Plan(header + k.row + "\n", "csv", PlanMode::kCheck);
        EXPECT_EQ(run.out, "model,tx,rx,tx_links,rx_links,rx_synth_mhz,status,warning,check\n" + std::string(k.out) + "\n")
            << k.row;
        EXPECT_EQ(run.code, k.code) << k.row;
    }
    // A check of a plan without links columns says there is nothing to compare.
    EXPECT_EQ(Plan("model,tx,rx\nL330,171.4875,\n", "csv", PlanMode::kCheck).out,
              "model,tx,rx,rx_synth_mhz,status,warning,check\nL330,171.4875,,,ok,,no tx links recorded\n");
}

TEST(Plan, ACheckOfItsOwnOutputMatchesEveryRow) {
    const PlanRun computed = Plan("model,tx,rx\nL330,171.4875,166.6875\nL370,462.4875,441\nhelnix,175,\n");
    const PlanRun checked = Plan(computed.out, "csv", PlanMode::kCheck);
    EXPECT_EQ(checked.code, 0);
    for (std::size_t at = checked.out.find('\n'); at + 1 < checked.out.size(); at = checked.out.find('\n', at + 1))
        EXPECT_EQ(checked.out.substr(checked.out.rfind(',', checked.out.find('\n', at + 1)) + 1, 6), "match\n");
}

// Plans of every model, on and off the raster, refused and quoted, with the
// output the plan path gave before it was made fast: it must not change.
TEST(Plan, OutputOfTheGoldenPlansStaysByteForByte) {
    struct Case { const char* input; const char* format; PlanMode mode; const char* output; };
    const Case cases[] = {
        {"plan.csv", "csv", PlanMode::kCompute, "computed.csv"},
        {"computed.csv", "csv", PlanMode::kCheck, "checked.csv"},
        {"sheet-plan.csv", "sheet", PlanMode::kCompute, "sheet.txt"},
    };
    for (const Case& k : cases) {
        const std::string input = ReadGolden(k.input), want = ReadGolden(k.output);
        for (std::size_t step : {std::size_t{1} << 16, std::size_t{7}}) {
            const PlanRun run = Plan(input, k.format, k.mode, step);
            EXPECT_EQ(run.code, 1);
            EXPECT_TRUE(run.out == want) << k.input << " in pieces of " << step << ": differs from " << k.output;
        }
    }
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Large plans are read in parts at once; whatever the parts meet (quotes
// that hold line ends, CRLF, a lone CR, a line longer than a part, bytes
// that look like a byte-order mark, rows that cannot be read whole) the
// output, the diagnostics and their line numbers are those of a reading
// in order.
TEST(Plan, ReadingInPartsGivesWhatReadingInOrderGives) {
    const std::string rows = ReadGolden("plan.csv").substr(ReadGolden("plan.csv").find('\n') + 1);
    std::string plain;  // the golden rows without their quoted notes
    for (std::size_t at = 0; at < rows.size();) {
        const std::size_t end = rows.find('\n', at);
        const std::string line = rows.substr(at, end - at);
        at = end + 1;
        if (line.find('"') == std::string::npos) plain += line + "\n";
    }
    std::string many;
    for (int i = 0; i < 40; ++i) many += plain;  // about a megabyte: several parts
    std::string crlf;
    for (char c : many) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string header = "unit,model,tx,rx,note\n";
    const std::string bad = "b,L330,\xFF,2,\n";  // a diagnostic that names its line
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        {"plain parts", header + many},
        {"crlf", "unit,model,tx,rx,note\r\n" + crlf},
        {"no final line end", header + many.substr(0, many.size() - 1)},
        {"a quoted line break late", header + many + "q,L330,171.4875,,\"two\nlines\"\n" + many},
        {"a lone cr late", header + many + "c,L330,171.4875,,x\rd,L330,166,,y\n" + many + bad + many + bad},
        {"quoted line breaks across a part's end", header + many + "q,L330,171.4875,,\"" + Repeat("ab\n", 60000) +
                                                        "\"\n" + many},
        {"a line longer than a part", header + many + "l,L330,171.4875,," + std::string(200000, 'x') + "\n" + many},
        {"rows that cannot be read whole", header + many + "b,\xFF\xFE,1,2,\n" + many + "e,L330,1,2,3,4\n" + many},
        {"byte-order marks in rows", header + many + "\xEF\xBB\xBFL330,171.4875,,\n" + many},
        {"only the header", header},
        {"a header ending in a lone cr", "unit,model,tx,rx,note\r" + many + bad},
        {"a quoted header ending in crlf", "\"unit\",model,tx,rx,note\r\n" + many + bad},
        // Each part's output past its bound: the rest is read in order.
        {"a header far wider than its rows", "unit,model,tx,rx,note" + std::string(1000, ',') + "\n" +
                                                 Repeat(plain, 10) + bad + Repeat(plain, 2)},
    };
    for (const Case& k : cases) {
        for (PlanMode mode : {PlanMode::kCompute, PlanMode::kCheck}) {
            const PlanRun in_order = Plan(k.text, "csv", mode, 1 << 16, kInOrder);
            for (std::size_t step : {std::size_t{1} << 16, std::size_t{4093}}) {
                const PlanRun in_parts = Plan(k.text, "csv", mode, step);
                EXPECT_TRUE(in_parts == in_order) << k.name << ", pieces of " << step << ": " << in_parts.code << " "
                                                  << in_order.code << " " << in_parts.warnings.size() << " "
                                                  << in_order.warnings.size() << " " << in_parts.out.size() << " "
                                                  << in_order.out.size();
            }
        }
    }
}

TEST(Plan, UnreadablePlansNameFileAndLine) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"", "varo: plan.csv: no header row (a plan needs model, tx and rx columns)"},
        {"\n\n", "varo: plan.csv: no header row (a plan needs model, tx and rx columns)"},
        {"\nmodel,tx\nL330,1\n", "varo: plan.csv:2: the header has no 'rx' column (a plan needs model, tx and rx)"},
        {"\xFF\n", "varo: plan.csv:1: the header has no 'model' column (a plan needs model, tx and rx)"},
    };
    for (const Case& k : cases) {
        const PlanRun run = Plan(k.text);
        EXPECT_EQ(run.code, 2) << k.text;
        EXPECT_EQ(run.error, k.error);
    }
}

TEST(Plan, SheetFormatShowsTheBoardMap) {
    const PlanRun run = Plan("model,tx,rx,site\nL330,171.4875,,hill\nL330,300,\n", "sheet");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("Channel 1 (line 2): ok\n  site: hill\n  Model     L330      VHF HiBand\n"), std::string::npos);
    EXPECT_NE(run.out.find("  Transmit  171.4875 MHz\n"
                           "            N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0\n"
                           "            X  .  X  .  X  .  X  X  .  X  X  .  .  X  X  .\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("Channel 2 (line 3): The transmit frequency is out of range\n"), std::string::npos);
}

TEST(BoardMap, EveryGroup) {
    struct Case { int group; FreqCount freq; const char* labels; const char* marks; };
    const Case cases[] = {
        {1, 700000, "N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", "-  X  .  .  .  X  X  .  .  .  .  .  .  .  .  ."},
        {2, 1714875, "N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", "X  .  X  .  X  .  X  X  .  X  X  .  .  X  X  ."},
        {3, 4624875, "N9 N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0", "X  .  .  X  .  .  .  .  X  .  .  .  .  X  X  X"},
        {4, 1750000, "F  E  D  C  B  A  9  8  7  6  5  4  3  2  1  0", ".  X  X  .  X  X  .  X  .  X  X  .  .  .  .  ."},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(BoardMap(k.group, LinkPositions(k.group, k.freq), ""), std::string(k.labels) + "\n" + k.marks + "\n")
            << k.group;
    }
}

TEST(Plan, RowsThatCannotBeReadWholeKeepTheirFieldsAndAreNamedOnStderr) {
    struct Case { const char* name; std::string text; std::string out; std::vector<std::string> warnings; };
    const std::string header = "model,tx,rx,n\n";
    const std::string result_header = "model,tx,rx,n,tx_links,rx_synth_mhz,rx_links,status,warning\n";
    const Case cases[] = {
        {"a quote open at the end of the input",
         header + "L330,171.4875,166.6875,\"open\nL330,171.4875,166.6875,b\nL310,71,75.5,c\n",
         result_header + "L330,171.4875,166.6875,\"open\nL330,171.4875,166.6875,b\nL310,71,75.5,c\n\",,,,unterminated quote,\n",
         {"varo: plan.csv:2: unterminated quote (it opens on this line and runs to the end of the input: lines 3 to "
          "4 are read as its text)"}},
        {"more fields than the header",
         "model,tx,rx,contact\nL330,171.4875,166.6875,Smith, John\n",
         "model,tx,rx,contact,tx_links,rx_synth_mhz,rx_links,status,warning\n"
         "L330,171.4875,166.6875,Smith,,,,more fields than the header,,John\n",
         {"varo: plan.csv:2: more fields than the header"}},
        {"empty fields past the header are no loss",
         header + "L310,70,,a,,\n", result_header + "L310,70,,a,N8 N4 N3,,,ok,,,\n", {}},
        {"invalid text in a column the program reads",
         "model,tx,rx,radio,unit\nL330,171.4875,\xFF\xFE,radio,van 7\n",
         "model,tx,rx,radio,unit,tx_links,rx_synth_mhz,rx_links,status,warning\nL330,171.4875,\xFF\xFE,radio,van 7,,,,invalid text,\n",
         {"varo: plan.csv:2: invalid text in column 'rx'"}},
        {"a line too long to be read whole keeps the fields before the limit",
         header + "L310,70,," + std::string(kMaxLineBytes, 'x') + "\n", result_header + "L310,70,,,,,,line too long,\n",
         {"varo: plan.csv:2: line too long (over 64 KiB)"}},
        {"a line read whole but over the limit in its own columns keeps every field",
         header + "L310,70,," + std::string(kMaxRecordBytes, 'x') + "\n",
         result_header + "L310,70,," + std::string(kMaxRecordBytes, 'x') + ",,,,line too long,\n",
         {"varo: plan.csv:2: line too long (over 64 KiB)"}},
    };
    for (const Case& k : cases) {
        for (std::size_t step : {std::size_t{1} << 16, std::size_t{7}}) {
            const PlanRun run = Plan(k.text, "csv", PlanMode::kCompute, step);
            EXPECT_EQ(run.out, k.out) << k.name;
            EXPECT_EQ(run.warnings, k.warnings) << k.name;
            EXPECT_EQ(run.code, k.warnings.empty() ? 0 : 1) << k.name;
        }
    }
}

TEST(Plan, SheetLabelsSurviveARefilledBuffer) {
    std::string text = "\nmodel,tx,rx,unit\n";
    for (int i = 1; i <= 3000; ++i) text += "L330,171.4875,166.6875,van" + std::to_string(i) + "\n";
    const PlanRun run = Plan(text, "sheet");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("Channel 1652 (line 1654): ok\n  unit: van1652\n"), std::string::npos);
    std::size_t labels = 0;
    for (std::size_t at = run.out.find("\n  unit: "); at != std::string::npos; at = run.out.find("\n  unit: ", at + 1)) ++labels;
    EXPECT_EQ(labels, 3000u);
}

TEST(Plan, RunningAgainOverItsOwnOutputChangesNothing) {
    const std::string plan = "model,tx,rx,unit\nL330,171.4875,166.6875,a\nL330,200,,b\n";
    const PlanRun once = Plan(plan);
    const PlanRun twice = Plan(once.out);
    EXPECT_EQ(twice.out, once.out);
    // Result columns anywhere in the header are rewritten where they stand.
    const PlanRun moved = Plan("STATUS,model,tx,rx\nold,L310,70,\n");
    EXPECT_EQ(moved.out, "STATUS,model,tx,rx,tx_links,rx_synth_mhz,rx_links,warning\nok,L310,70,,N8 N4 N3,,,\n");
}

// Whatever varo writes from a row it worked out, it reads again whole and
// works out alike: the limit counts the plan's own columns, not those varo
// writes (its results, tx and rx, the links), and what it writes quotes
// no text at length.
TEST(Plan, EveryRowItWorkedOutIsWorkedOutAgainFromItsOwnOutput) {
    const auto note = [](std::size_t own) { return std::string(own, 'n'); };
    const std::string links = "N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1";
    // The own columns: model, and the note with its separator; tx and rx
    // are varo's, with theirs.
    const std::size_t kOwnBesideTheNote = 4 + 1;
    std::string wide_header = "model,tx,rx", control_row = "L330,171.4875,166.6875";
    for (int i = 0; i < 400; ++i) {
        wide_header += ",a column whose name runs on and on past any message's length " + std::to_string(i);
        control_row += ",\x01";
    }
    struct Case {
        const char* name;
        std::string plan;
        PlanMode mode;
        bool too_long;
    };
    const Case cases[] = {
        {"own columns at the limit", "model,tx,rx,note\nL330,171.4875,166.6875," + note(kMaxRecordBytes - kOwnBesideTheNote) + "\n",
         PlanMode::kCompute, false},
        {"own columns at the limit, checked", "model,tx,rx,tx_links,rx_links,note\nL330,171.4875,166.6875," + links + "," +
                                                  note(kMaxRecordBytes - kOwnBesideTheNote) + "\n",
         PlanMode::kCheck, false},
        {"a check filling tx in", "model,tx,rx,tx_links,rx_links,note\nL330,,166.6875," + links + "," +
                                      note(kMaxRecordBytes - kOwnBesideTheNote) + "\n",
         PlanMode::kCheck, false},
        {"a byte over the limit", "model,tx,rx,note\nL330,171.4875,166.6875," + note(kMaxRecordBytes - kOwnBesideTheNote + 1) + "\n",
         PlanMode::kCompute, true},
        {"control bytes in 400 columns of long names", wide_header + "\n" + control_row + "\n", PlanMode::kCompute, false},
        {"a check quoting back a long label", "model,tx,rx,tx_links,rx_links\nL330,171.4875,166.6875," +
                                                  std::string(60000, 'Q') + ",\n",
         PlanMode::kCheck, false},
    };
    // The second run may differ from the first only where the first wrote
    // what the second reads (a frequency a check filled in); the third is
    // the second again.
    for (const Case& k : cases) {
        const PlanRun once = Plan(k.plan, "csv", k.mode);
        const PlanRun twice = Plan(once.out, "csv", k.mode);
        const PlanRun thrice = Plan(twice.out, "csv", k.mode);
        EXPECT_NE(once.code, 2) << k.name << ": " << once.error;
        for (const PlanRun* run : {&once, &twice})
            EXPECT_EQ(run->out.find(",line too long,") != std::string::npos, k.too_long) << k.name;
        EXPECT_TRUE(thrice == twice) << k.name << ": " << twice.out.size() << " bytes, then " << thrice.out.size();
    }
}

TEST(CsvReader, OneLimitOnEveryPathAndTheRightLineNumbers) {
    const std::string at_limit(kMaxLineBytes, 'x');
    EXPECT_EQ(ReadAll("h\n" + at_limit + "\nz\n"), (Rows{{"h"}, {at_limit}, {"z"}}));
    EXPECT_EQ(ReadAll("h\n" + at_limit + "\r\nz\n", 3), (Rows{{"h"}, {at_limit}, {"z"}}));
    EXPECT_EQ(ReadAll("h\n" + at_limit + "y\nz\n"), (Rows{{"h"}, {"<too long>"}, {"z"}}));
    // Quotes count as the bytes they are.
    const std::string quoted = "\"" + std::string(kMaxLineBytes, '"') + "\"";  // half the bytes once unquoted
    EXPECT_EQ(ReadAll("h\n" + quoted + "\nz\n"), (Rows{{"h"}, {"<too long>"}, {"z"}}));

    EXPECT_EQ(LinesOf("model,tx,rx\rL330,171.4875,166.6875\n\nL330,1,1\n"), (std::vector<long>{1, 2, 4}));
}

TEST(Plan, AHeaderOverTheLimitIsCalledTooLong) {
    const PlanRun run = Plan(std::string(70000, 'h') + "\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.error, "varo: plan.csv:1: the header is too long (over 64 KiB)");
}

TEST(Plan, AFailedOutputStopsTheRun) {
    std::string text = "model,tx,rx\n";
    for (int i = 0; i < 200000; ++i) text += "2,171.4875,166.6875\n";
    int writes = 0;
    const PlanOutput output{[&](std::string_view) { ++writes; return false; }, {}};
    const PlanOutcome outcome = RunPlan(FromText(text), "plan.csv", *FindPlanWriter("csv"), output, {});
    EXPECT_EQ(outcome.kind, PlanOutcome::Kind::kOutputFailed);
    EXPECT_EQ(outcome.ExitCode(), 2);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(outcome.error, "");
}

}  // namespace
}  // namespace varo
