// Plans that fail, run out of memory, carry text that is not clean, or
// would forge a sheet: none may lose or change data, or say ok wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "plan_run.h"
#include "plan/csv_format.h"
#include "plan/csv_reader.h"
#include "plan/plan.h"

namespace varo {
namespace {

// The text, then a read that fails with errno.
ByteSource FailingAfter(std::string text, int error, std::size_t step = 1 << 16) {
    auto source = FromText(std::move(text), step);
    return [source, error](char* buffer, std::size_t size) -> long {
        const long n = source(buffer, size);
        if (n > 0) return n;
        errno = error;
        return -1;
    };
}

// Whether this platform gives threads to work on parts: a page opened from
// disk has none, and its plans are read in order.
bool ThreadsAvailable() {
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

PlanRun PlanFrom(ByteSource source, const PlanWriter& writer, unsigned workers, PlanMode mode = PlanMode::kCompute) {
    PlanRun run;
    const PlanOutput output{[&](std::string_view s) { run.out += s; return true; },
                            [&](std::string_view line) { run.warnings.emplace_back(line); }};
    const PlanOutcome outcome = RunPlan(std::move(source), "plan.csv", writer, output, {mode, workers});
    run.code = outcome.ExitCode();
    run.error = outcome.error;
    return run;
}

std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row;
    return text;
}

// The fields of every record of a CSV text.
std::vector<std::vector<std::string>> Records(const std::string& text, char separator = ',') {
    CsvReader reader(FromText(text), separator);
    CsvRecord r;
    std::vector<std::vector<std::string>> records;
    while (reader.Next(r)) {
        records.emplace_back();
        for (std::size_t i = 0; i < r.count; ++i) records.back().emplace_back(r.Field(i));
    }
    return records;
}

std::string LastLine(const std::string& text) {
    const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
    return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

TEST(PlanFaults, AReadFailureNeverWorksOutTheRecordItCutOff) {
    const std::string header = "unit,model,tx,rx\n";
    const std::string cut = "van,L330,171.4875,166.6";
    for (int before : {0, 2, 20000}) {  // in one part, and after many parts
        const std::string text = header + Rows(before, "a,L330,171.4875,166.6875\n") + cut;
        for (unsigned workers : {kInOrder, kInParts}) {
            for (std::size_t step : {std::size_t{1} << 16, std::size_t{4093}}) {
                const PlanRun run = PlanFrom(FailingAfter(text, EIO, step), *FindPlanWriter("csv"), workers);
                const std::string where = std::to_string(before + 2);
                EXPECT_EQ(run.code, 2) << before << " " << workers;
                EXPECT_EQ(run.error, "varo: plan.csv:" + where + ": reading failed: " + std::strerror(EIO));
                EXPECT_EQ(LastLine(run.out), ",,,,,,,the input failed here: " + std::string(std::strerror(EIO)) + ",");
                EXPECT_EQ(run.warnings.back(),
                          "varo: plan.csv:" + where + ": the input failed here (the record is cut off; it is not worked out)");
                EXPECT_EQ(Records(run.out).size(), static_cast<std::size_t>(before + 2));
            }
        }
    }
}

// The output is a plan again: a record cut off anywhere must not come back
// from it as a channel, in either writer's style.
TEST(PlanFaults, ARecordCutOffIsNoChannelWhenItsOutputIsReadAgain) {
    const std::string last = "van,L330,171.4875,166.6875";
    for (const char* separator : {",", ";"}) {
        std::string header = "unit,model,tx,rx\n", row = "a,L330,171.4875,166.6875\n", cut = last;
        if (*separator == ';') {
            for (std::string* text : {&header, &row, &cut}) {
                std::replace(text->begin(), text->end(), ',', ';');
                std::replace(text->begin(), text->end(), '.', ',');
            }
        }
        for (std::size_t at = 1; at < cut.size(); ++at) {
            const std::string text = header + Rows(3, row) + cut.substr(0, at);
            const PlanRun run = PlanFrom(FailingAfter(text, EIO), *FindPlanWriter("csv"), kInOrder);
            ASSERT_EQ(run.code, 2) << at;
            const PlanRun again = PlanFrom(FromText(run.out), *FindPlanWriter("csv"), kInOrder);
            EXPECT_EQ(again.code, 1) << separator << " cut after " << cut.substr(0, at);
            EXPECT_EQ(LastLine(again.out).find(cut.substr(0, at)), std::string::npos) << LastLine(again.out);
        }
    }
}

TEST(PlanFaults, AFailureBetweenRecordsLosesNoneOfThem) {
    const std::string text = "model,tx,rx\n" + Rows(3, "L330,171.4875,\n");
    const PlanRun run = PlanFrom(FailingAfter(text, EIO), *FindPlanWriter("csv"), kInOrder);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(Records(run.out).size(), 4u);
    EXPECT_EQ(LastLine(run.out), "L330,171.4875,,N9 N7 N5 N3 N2 N0 A5 A2 A1,,,ok,");
    EXPECT_EQ(run.error, std::string("varo: plan.csv:4: reading failed: ") + std::strerror(EIO));
}

// A row writer that runs out of memory at one record, as a worker would.
std::atomic<int> g_failures_left{0};
constexpr long kFailingLine = 15000;

bool RunsOutOfMemory(RowText& out, const PlanRow& row) {
    if (row.record.line == kFailingLine) {
        int left = g_failures_left.load();
        while (left > 0 && !g_failures_left.compare_exchange_weak(left, left - 1)) {
        }
        if (left > 0) throw std::bad_alloc();
    }
    return AppendCsvRow(out, row);
}

TEST(PlanFaults, APartOutOfMemoryIsReadAgainInOrder) {
    if (!ThreadsAvailable()) GTEST_SKIP() << "no threads here to work on parts";
    const PlanWriter writer{"csv", BeginCsv, RowWriter{RunsOutOfMemory}};
    const std::string text = "model,tx,rx\n" + Rows(30000, "L330,171.4875,166.6875\n");
    const PlanRun want = Plan(text, "csv", PlanMode::kCompute, 1 << 16, kInOrder);
    g_failures_left = 1;
    const PlanRun run = PlanFrom(FromText(text), writer, kInParts);
    EXPECT_EQ(g_failures_left.load(), 0);
    EXPECT_TRUE(run == want) << run.code << " " << run.error << " " << run.out.size() << " " << want.out.size();
}

TEST(PlanFaults, OutOfMemoryEverywhereEndsTheRunWithAnErrorNotAnAbort) {
    const PlanWriter writer{"csv", BeginCsv, RowWriter{RunsOutOfMemory}};
    const std::string text = "model,tx,rx\n" + Rows(30000, "L330,171.4875,166.6875\n");
    for (unsigned workers : {kInOrder, kInParts}) {
        g_failures_left = 1000;
        const PlanRun run = PlanFrom(FromText(text), writer, workers);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.error, "varo: plan.csv: out of memory");
        EXPECT_TRUE(run.out.starts_with("model,tx,rx,tx_links"));  // what was written stays
    }
}

TEST(PlanFaults, QuotedTextComesOutByteForByte) {
    const std::string text =
        "model,tx,rx,note\r\n"
        "L330,171.4875,166.6875,\"a\r\nb\"\r\n"
        "L330,171.4875,166.6875,\"c\rd\"\r\n"
        "L330,171.4875,166.6875,\"a\" b\r\n"
        "L330,171.4875,166.6875,x\"y z\r\n"
        "L330,171.4875,166.6875,\"say \"\"hi\"\"\"\r\n";
    for (unsigned workers : {kInOrder, kInParts}) {
        const PlanRun run = Plan(text, "csv", PlanMode::kCompute, 3, workers);
        EXPECT_EQ(run.code, 0);
        const auto records = Records(run.out);
        ASSERT_EQ(records.size(), 6u);
        const char* notes[] = {"a\r\nb", "c\rd", "a b", "x\"y z", "say \"hi\""};
        for (std::size_t i = 0; i < std::size(notes); ++i) EXPECT_EQ(records[i + 1][3], notes[i]) << i;
    }
}

TEST(PlanFaults, TextThatIsNotUtf8IsCarriedAndTheChannelWorkedOut) {
    const std::string text = "unit,model,tx,rx,note\nvan,L330,171.4875,166.6875,M\xfcller\nb,L330,171.4875,,a\x01z\n";
    const PlanRun run = Plan(text);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "unit,model,tx,rx,note,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "van,L330,171.4875,166.6875,M\xfcller,N9 N7 N5 N3 N2 N0 A5 A2 A1,145.2875,N9 N6 N2 N0 A2 A1,ok,"
              "column 'note' is not UTF-8\n"
              "b,L330,171.4875,,a\x01z,N9 N7 N5 N3 N2 N0 A5 A2 A1,,,ok,column 'note' has control characters\n");
    EXPECT_TRUE(run.warnings.empty());
    const PlanRun sheet = Plan(text, "sheet");
    EXPECT_NE(sheet.out.find("  note: M\\xfcller\n"), std::string::npos) << sheet.out;
    EXPECT_NE(sheet.out.find("  note: a^Az\n"), std::string::npos);
}

TEST(PlanFaults, ACheckComparesTheFrequencyTheLinksSet) {
    const std::string header = "model,tx,rx,tx_links,rx_links\n";
    // N0 weighs what A5 and A3 weigh together: other links, the same frequency.
    const PlanRun run = Plan(header + "L330,,166.6875,,N9 N6 N2 A5 A3 A2 A1\n", "csv", PlanMode::kCheck);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(LastLine(run.out),
              "L330,,166.6875,,N9 N6 N2 A5 A3 A2 A1,145.2875,ok,,match (rx: other links set the same frequency)");
    // Line breaks in a spreadsheet cell separate labels as blanks do.
    const PlanRun lines = Plan(header + "L330,171.4875,,\"N9 N7 N5\nN3 N2 N0\r\nA5 A2 A1\",\n", "csv", PlanMode::kCheck);
    EXPECT_EQ(lines.code, 0);
    EXPECT_TRUE(lines.out.ends_with(",ok,,match\n")) << lines.out;
}

TEST(PlanFaults, ASheetFieldCannotStartALineOfItsOwn) {
    const PlanRun run =
        Plan("model,tx,rx,unit\nL330,171.4875,,\"van 1\nChannel 2 (line 3): ok\r\n\x1b[2J\"\n", "sheet");
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("  unit: van 1\n"
                           "        Channel 2 (line 3): ok\n"
                           "        ^[[2J\n"),
              std::string::npos)
        << run.out;
    std::size_t channels = 0;
    for (std::size_t at = 0; (at = run.out.find("\nChannel ", at)) != std::string::npos; ++at) ++channels;
    EXPECT_EQ(channels, 1u);  // the one channel's own heading

    // Nor through a warning that names a column by the header's text.
    const PlanRun warned =
        Plan("\"unit\nChannel 2 (line 3): ok\x1b[2J\",model,tx,rx\n\xff,L330,171.4875,\n", "sheet");
    EXPECT_NE(warned.out.find("  Warning   column 'unit\n"
                              "            Channel 2 (line 3): ok^[[2J' is not UTF-8\n"),
              std::string::npos)
        << warned.out;
}

// A field's further lines are indented under its text, but a column's
// name as long as a record does not widen every one of them: the sheet of
// a field of many lines under such a name stays near the size of the plan.
TEST(PlanFaults, ASheetFieldOfManyLinesUnderALongNameStaysSmall) {
    const std::string name(60000, 'n'), lines(3000, '\n');
    const PlanRun run = Plan("model,tx,rx," + name + "\nL330,171.4875,,\"" + lines + "x\"\n", "sheet");
    EXPECT_EQ(run.code, 0);
    EXPECT_LT(run.out.size(), 4 * (name.size() + lines.size()));
    const std::string indent(40, ' ');
    EXPECT_NE(run.out.find("  " + name + ": \n" + indent + "\n"), std::string::npos);
    EXPECT_NE(run.out.find("\n" + indent + "x\n"), std::string::npos);
}

TEST(PlanFaults, AHeaderThatNeverEndsStopsAtTheLimit) {
    auto read = std::make_shared<std::size_t>(0);
    ByteSource zeros = [read](char* buffer, std::size_t size) -> long {
        std::memset(buffer, 0, size);
        *read += size;
        return static_cast<long>(size);
    };
    const PlanRun run = PlanFrom(zeros, *FindPlanWriter("csv"), kInParts);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.error, "varo: plan.csv:1: the header is too long (over 64 KiB)");
    EXPECT_LT(*read, std::size_t{1} << 20);
}

// Which thread wrote the rows: parts are written by workers, a plan read
// in order by the caller.
std::thread::id g_caller;
std::atomic<int> g_rows_by_caller{0};

bool CountsItsThread(RowText& out, const PlanRow& row) {
    if (std::this_thread::get_id() == g_caller) ++g_rows_by_caller;
    return AppendCsvRow(out, row);
}

TEST(PlanFaults, QuotedPlansAndPlansOfEveryLineEndAreWorkedOutInParts) {
    if (!ThreadsAvailable()) GTEST_SKIP() << "no threads here to work on parts";
    const PlanWriter writer{"csv", BeginCsv, RowWriter{CountsItsThread}};
    g_caller = std::this_thread::get_id();
    const std::string header = "unit,model,tx,rx,note\n";
    const std::string quoted = "\"van, 1\",L330,171.4875,166.6875,\"two\nlines, \"\"quoted\"\"\"\n";
    const std::string plain = "van,L330,171.4875,166.6875,x\n";
    struct Case { const char* name; std::string text; bool in_parts; };
    const Case cases[] = {
        {"a quote on the second line", header + quoted + Rows(40000, plain), true},
        {"quotes on every line", header + Rows(20000, quoted), true},
        {"stray quotes in plain text", header + Rows(5000, "a,L330,171.4875,,5\" disk\n") + Rows(5000, quoted), true},
        {"CR line ends", "unit,model,tx,rx,note\r" + Rows(40000, "van,L330,171.4875,166.6875,x\r"), true},
        {"CR line ends, quoted ones inside", "unit,model,tx,rx,note\r" + Rows(20000, "\"van, 1\",L330,171.4875,,\"a\rb\"\r"),
         true},
        {"CRLF line ends", "unit,model,tx,rx,note\r\n" + Rows(40000, "van,L330,171.4875,166.6875,x\r\n"), true},
        // A record longer than parts may grow is read in order.
        {"a quote open for a megabyte", header + Rows(1000, plain) + "a,L330,171.4875,,\"" +
                                            std::string(1 << 20, 'x') + "\"\n" + Rows(1000, plain), false},
    };
    for (const Case& k : cases) {
        const PlanRun want = Plan(k.text, "csv", PlanMode::kCompute, 1 << 16, kInOrder);
        g_rows_by_caller = 0;
        const PlanRun run = PlanFrom(FromText(k.text), writer, kInParts);
        EXPECT_TRUE(run == want) << k.name;
        if (k.in_parts) EXPECT_EQ(g_rows_by_caller.load(), 0) << k.name;
        else EXPECT_GT(g_rows_by_caller.load(), 0) << k.name;
    }
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// Spreadsheets in most European locales save CSV with semicolons (or
// tabs) and a decimal comma: the plan is read and written in its style.
TEST(PlanStyle, SemicolonsAndTabsWithDecimalCommas) {
    struct Case { const char* name; std::string text; std::string out; PlanMode mode; };
    const Case cases[] = {
        {"semicolons", "Unit;model;tx;rx\n\"van; 1\";L330;171,4875;166,6875\nb;L330;171,4870;\n",
         "Unit;model;tx;rx;tx_links;rx_synth_mhz;rx_links;status;warning\n"
         "\"van; 1\";L330;171,4875;166,6875;N9 N7 N5 N3 N2 N0 A5 A2 A1;145,2875;N9 N6 N2 N0 A2 A1;ok;\n"
         "b;L330;171,4870;;N9 N7 N5 N3 N2 N0 A5 A2 A0;;;ok;"
         "tx 171,4870 MHz is off the 6,25 kHz raster: the links set 171,48125 MHz\n",
         PlanMode::kCompute},
        {"tabs", "model\ttx\trx\r\nL330\t171,4875\t\r\n",
         "model\ttx\trx\ttx_links\trx_synth_mhz\trx_links\tstatus\twarning\n"
         "L330\t171,4875\t\tN9 N7 N5 N3 N2 N0 A5 A2 A1\t\t\tok\t\n",
         PlanMode::kCompute},
        {"a check fills in with a comma", "model;tx;rx;tx_links;rx_links\nL330;;;N9 N7 N5 N3 N2 N0 A5 A2 A1;\n",
         "model;tx;rx;tx_links;rx_links;rx_synth_mhz;status;warning;check\n"
         "L330;171,4875;;N9 N7 N5 N3 N2 N0 A5 A2 A1;;;ok;;tx filled in from the links\n",
         PlanMode::kCheck},
        {"a comma plan with quoted decimal commas", "model,tx,rx\nL330,\"171,4875\",\"166,6875\"\n",
         "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
         "L330,\"171,4875\",\"166,6875\",N9 N7 N5 N3 N2 N0 A5 A2 A1,\"145,2875\",N9 N6 N2 N0 A2 A1,ok,\n",
         PlanMode::kCompute},
    };
    for (const Case& k : cases) {
        for (unsigned workers : {kInOrder, kInParts}) {
            const PlanRun run = Plan(k.text, "csv", k.mode, 5, workers);
            EXPECT_EQ(run.out, k.out) << k.name;
        }
    }
    EXPECT_EQ(DetectSeparator("model;tx;rx;\"a,b,c,d\""), ';');
    EXPECT_EQ(DetectSeparator("model,tx,rx;x"), ',');
    EXPECT_EQ(DetectSeparator("model"), ',');
}

}  // namespace
}  // namespace varo
