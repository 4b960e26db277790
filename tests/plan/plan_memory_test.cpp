// Plans that run out of memory at every point a run allocates, and under
// address-space limits: each ends with the whole output, or with "out of
// memory" after a part of it, never with fewer rows and a good exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "failing_new.h"
#include "plan/engine.h"
#include "plan/runs.h"
#include "plan_run.h"

namespace varo {
namespace {

std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row;
    return text;
}

constexpr const char* kRow = "L330,171.4875,166.6875,n\n";

// Parts, records long enough to hold a part from being cut, and parts again.
std::string LongRowsPlan(int rows) {
    return "model,tx,rx,note\n" + Rows(rows, kRow) + "L330,171.4875,166.6875," + std::string(200000, 'x') + "\n" +
           Rows(rows, kRow) + "L330,171.4875,166.6875," + std::string(230000, 'y') + "\n" + Rows(rows * 2, kRow);
}

// A run with allocations failing from the one numbered `first` (-1 for
// none); only the run's own are counted.
PlanRun FailingPlan(const std::string& text, unsigned workers, long first, bool every_later,
                    std::size_t step = 1 << 16, std::size_t out_bytes = 0) {
    PlanRun run;
    run.out.reserve(out_bytes);
    const PlanOutput output{[&](std::string_view s) { run.out += s; return true; },
                            [&](std::string_view line) { run.warnings.emplace_back(line); }};
    ByteSource source = FromText(text, step);
    testing::FailAllocations(first, every_later);
    try {
        const PlanOutcome outcome = RunPlan(std::move(source), "plan.csv", *FindPlanWriter("csv"), output,
                                            {PlanMode::kCompute, workers});
        testing::StopFailing();
        run.code = outcome.ExitCode();
        run.error = outcome.error;
    } catch (const std::bad_alloc&) {
        // Only where memory ran out before the run began.
        testing::StopFailing();
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.warnings.empty());
        run.code = 2;
        run.error = "varo: plan.csv: out of memory";
    }
    return run;
}

// What a run that ran out of memory may have written: the start of the
// whole run's output and diagnostics, and its say.
void ExpectWholeOrOutOfMemory(const PlanRun& run, const PlanRun& whole, const std::string& where) {
    if (run == whole) return;
    EXPECT_EQ(run.code, 2) << where;
    EXPECT_EQ(run.error, "varo: plan.csv: out of memory") << where;
    EXPECT_TRUE(whole.out.starts_with(run.out)) << where << ": " << run.out.size() << " of " << whole.out.size();
    EXPECT_LE(run.warnings.size(), whole.warnings.size()) << where;
    for (std::size_t i = 0; i < run.warnings.size() && i < whole.warnings.size(); ++i)
        EXPECT_EQ(run.warnings[i], whole.warnings[i]) << where;
}

struct Failing {
    bool every_later;  // memory has run out, or one allocation failed
    const char* name;
};

TEST(PlanMemory, AnAllocationFailingAnywhereLosesNoRowSilently) {
    const std::string text = LongRowsPlan(3000);
    for (unsigned workers : {kInOrder, 2u, kInParts}) {
        const PlanRun whole = FailingPlan(text, workers, -1, false);
        ASSERT_EQ(whole.code, 1);  // the long records are refused
        const long allocations = testing::Allocations();
        ASSERT_GT(allocations, 20);
        // The first allocations one by one, then about two hundred points
        // across the run (threads make each run's order its own).
        std::vector<long> points;
        for (long n = 0; n < allocations; n += n < 60 ? 1 : allocations / 200 + 1) points.push_back(n);
        for (const Failing failing : {Failing{false, "one failing"}, Failing{true, "all failing"}}) {
            for (long n : points) {
                const PlanRun run = FailingPlan(text, workers, n, failing.every_later, 1 << 16, whole.out.size());
                ExpectWholeOrOutOfMemory(run, whole,
                                         std::string(failing.name) + " from " + std::to_string(n) + " of " +
                                             std::to_string(allocations) + ", workers " + std::to_string(workers));
            }
        }
    }
}

// A header far wider than its rows takes a part's output past its bound,
// where the threads stop and the rest is read in order.
TEST(PlanMemory, AnOutputPastItsBoundLosesNoRowWhenMemoryRunsOut) {
    const std::string text = "model,tx,rx" + std::string(600, ',') + "\n" + Rows(6000, "L330,171.4875,166.6875\n");
    const PlanRun whole = FailingPlan(text, kInParts, -1, false);
    const long allocations = testing::Allocations();
    ASSERT_EQ(whole.code, 0) << whole.error;
    ASSERT_TRUE(whole == FailingPlan(text, kInOrder, -1, false));
    for (const Failing failing : {Failing{false, "one failing"}, Failing{true, "all failing"}}) {
        for (long n = 0; n < allocations; n += allocations / 30 + 1) {
            const PlanRun run = FailingPlan(text, kInParts, n, failing.every_later, 1 << 16, whole.out.size());
            ExpectWholeOrOutOfMemory(run, whole, std::string(failing.name) + " from " + std::to_string(n));
        }
    }
}

// A pipe's or a terminal's few bytes a read cross every part edge at
// another place, where the intake grows by small steps.
TEST(PlanMemory, ReadsOfAFewBytesLoseNoneWhenMemoryRunsOut) {
    const std::string text = "model,tx,rx\n" + Rows(12000, "L330,171.4875,166.6875\n");
    for (std::size_t step : {std::size_t{4093}, std::size_t{65537}}) {
        const PlanRun whole = FailingPlan(text, kInParts, -1, false, step);
        const long allocations = testing::Allocations();
        for (long n = 0; n < allocations; n += allocations / 150 + 1) {
            const PlanRun run = FailingPlan(text, kInParts, n, false, step, whole.out.size());
            ExpectWholeOrOutOfMemory(run, whole, "step " + std::to_string(step) + ", failing " + std::to_string(n));
        }
    }
}

// What a run holds at most, over what the test held before it; its output
// is kept as a digest, so that only the run's own memory counts.
struct Held {
    int code = -1;
    std::string error;
    std::uint64_t digest = 0xcbf29ce484222325;  // of the output, then of every warning
    std::size_t bytes = 0;
    std::string first_warning;
    std::size_t peak = 0;
    long allocations = 0;
    bool operator==(const Held& other) const {
        return code == other.code && error == other.error && digest == other.digest && bytes == other.bytes;
    }
};

void Digest(Held& held, std::string_view text) {
    for (const char c : text) held.digest = (held.digest ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    held.bytes += text.size();
}

// With `most`, the run may hold no more than that at once.
Held PeakOfPlan(const std::string& text, unsigned workers, std::size_t step, std::size_t most = 0,
                PlanMode mode = PlanMode::kCompute, std::string_view format = "csv") {
    Held held;
    held.first_warning.reserve(1 << 10);
    ByteSource source = FromText(text, step);
    const std::size_t before = testing::LiveBytes();
    testing::TakePeakBytes();
    if (most != 0) testing::LimitLiveBytes(before + most);
    testing::FailAllocations(-1, false);  // counted from here
    const PlanOutput output{[&](std::string_view s) { Digest(held, s); return true; },
                            [&](std::string_view line) {
                                if (held.first_warning.empty()) held.first_warning.assign(line.substr(0, 1 << 10));
                                Digest(held, line);
                            }};
    const PlanOutcome outcome = RunPlan(std::move(source), "plan.csv", *FindPlanWriter(format), output, {mode, workers});
    held.allocations = testing::Allocations();
    testing::LimitLiveBytes(0);
    held.peak = testing::TakePeakBytes() - before;
    held.code = outcome.ExitCode();
    held.error = outcome.error;
    return held;
}

// Lines of nothing before the header are passed over as they are read,
// however they end: a lone CR, an LF, a CR and LF (split by a read too).
TEST(PlanMemory, BlankLinesBeforeTheHeaderAreNotKeptWhateverTheirLineEnds) {
    constexpr std::size_t kBlankBytes = 4 << 20;
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        const long blank_lines = static_cast<long>(kBlankBytes / end.size());
        // The second row is refused, so its warning says which line it was read on.
        const std::string plan = "model,tx,rx" + end + "L330,171.4875,166.6875" + end + "L330,\"171.4875" + end;
        std::string text;
        for (long i = 0; i < blank_lines; ++i) text += end;
        text += plan;
        for (std::size_t step : {std::size_t{1} << 16, std::size_t{4093}}) {
            const std::size_t without_blanks = PeakOfPlan(plan, kInOrder, step).peak;
            const Held held = PeakOfPlan(text, kInOrder, step);
            const std::string where = "line end " + std::to_string(end.size()) + "/" + std::to_string(end[0]) +
                                      ", reads of " + std::to_string(step);
            const PlanRun run = Plan(text, "csv", PlanMode::kCompute, step, kInOrder);
            EXPECT_EQ(held.code, 1) << where << ": " << held.error;
            EXPECT_EQ(held.code, run.code) << where;
            EXPECT_TRUE(run.out.find("L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,") != std::string::npos)
                << where;
            ASSERT_EQ(run.warnings.size(), 1u) << where;
            EXPECT_TRUE(held.first_warning.starts_with("varo: plan.csv:" + std::to_string(blank_lines + 3) +
                                                       ": unterminated quote"))
                << where << ": " << held.first_warning;
            // No more than the reads of a little more than one part, at once.
            EXPECT_LT(held.peak, without_blanks + 3 * kPartBytes) << where;
        }
    }
}

// Shapes whose parts each stop a worker somewhere else, beside a plain plan.
struct Shape {
    const char* name;
    std::string text;
};

std::vector<Shape> Shapes() {
    const std::string many_fields = "L330,171.4875,166.6875" + std::string(64990, ',') + "\n";
    return {
        {"plain rows", "model,tx,rx\n" + Rows(40000, "L330,171.4875,166.6875\n")},
        {"rows of 65,000 empty fields", "model,tx,rx\n" + Rows(40, many_fields)},
        {"a header of 600 columns over short rows", "model,tx,rx" + std::string(600, ',') + "\n" +
                                                         Rows(6000, "L330,171.4875,166.6875\n")},
        {"quoted fields the reader unquotes", "model,tx,rx,note\n" +
                                                  Rows(20000, "L330,171.4875,166.6875,\"a \"\"b\"\"\"\n")},
    };
}

// What a run in parts holds besides what one core's holds is its ring and
// its workers, whatever each record of the plan asks of them.
TEST(PlanMemory, PartsHoldTheirRingAndNoMoreWhateverThePlansShape) {
    for (const Shape& shape : Shapes()) {
        const std::size_t one = PeakOfPlan(shape.text, kInOrder, 1 << 16).peak;
        for (unsigned workers : {2u, 4u, 15u}) {
            const Held held = PeakOfPlan(shape.text, workers, 1 << 16);
            EXPECT_EQ(held.code, 0) << shape.name;
            EXPECT_LE(held.peak, one + MostHeldInParts(workers)) << shape.name << ", " << workers << " workers";
        }
    }
}

// A run's memory limited as memory running short would: where one core
// finishes, every core count does, whether its threads could not start or
// got some way before they gave way to the reading in order. That reading
// holds, besides what one core holds, only what was read ahead and not
// written: a part for each slot of the ring, and one more in the intake.
TEST(PlanMemory, MoreWorkersFinishWhereOneDoes) {
    constexpr std::size_t kSteps = 16;
    for (const Shape& shape : Shapes()) {
        const Held one = PeakOfPlan(shape.text, kInOrder, 1 << 16);
        ASSERT_EQ(one.code, 0) << shape.name << ": " << one.error;
        for (unsigned workers : {2u, 4u, 15u}) {
            const std::size_t read_ahead = (workers + 3) * kPartBytes;
            const std::size_t all = PeakOfPlan(shape.text, workers, 1 << 16).peak;
            for (std::size_t step = 0; step <= kSteps; ++step) {
                const std::size_t most = one.peak + read_ahead + (all > one.peak ? (all - one.peak) * step / kSteps : 0);
                const Held held = PeakOfPlan(shape.text, workers, 1 << 16, most);
                EXPECT_TRUE(held == one) << shape.name << ", " << workers << " workers, " << most << " bytes at most: "
                                         << held.error;
            }
        }
    }
}

// Each worker, and the reading in order, keeps its buffers from row to
// row: ten times the rows cost no more allocations, however the rows are
// read and written. A shared heap's lock (a Windows process's) is then
// taken by no thread row by row.
TEST(PlanMemory, TheSteadyStateAllocatesNothingPerRow) {
    struct Kind {
        const char* name;
        std::string header, row;
        PlanMode mode = PlanMode::kCompute;
        std::string_view format = "csv";
    };
    const Kind kinds[] = {
        {"plain rows", "model,tx,rx\n", "L330,171.4875,166.6875\n"},
        {"quoted fields the reader unquotes", "model,tx,rx,note\n", "L330,171.4875,166.6875,\"a \"\"b\"\"\"\n"},
        {"decimal commas", "model;tx;rx\n", "L330;171,4875;166,6875\n"},
        {"refused rows", "model,tx,rx\n", "L330,171.4875,500\n"},
        {"warnings of both sides, a zero and a control byte", "model,tx,rx,note\n",
         "L330,171.4870,166.6880,a\x01b\nL330,0,166.6875,\n"},
        {"a check of links matched, unlike and filled in", "model,tx,rx,tx_links,rx_links\n",
         "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1\n"
         "L330,171.4875,,N9 N7 N5 N3 N2 N0 A5 A1,\nL330,,166.6875,N9 N7 N5,\n",
         PlanMode::kCheck},
        {"the sheet", "model,tx,rx,unit\n", "L330,171.4870,166.6875,van 1\n", PlanMode::kCompute, "sheet"},
    };
    for (const Kind& kind : kinds) {
        for (unsigned workers : {kInOrder, kInParts}) {
            const auto allocations = [&](int rows) {
                const Held held = PeakOfPlan(kind.header + Rows(rows, kind.row), workers, 1 << 16, 0, kind.mode,
                                             kind.format);
                EXPECT_NE(held.code, 2) << kind.name << ": " << held.error;
                return held.allocations;
            };
            const long few = allocations(10000), many = allocations(100000);
            // A worker's first parts make its buffers grow to what the rows need.
            EXPECT_LE(many - few, 16 * static_cast<long>(workers)) << kind.name << ", " << workers << " workers: " << few
                                                                   << " allocations for 10,000 rows, " << many
                                                                   << " for 100,000";
        }
    }
}

}  // namespace
}  // namespace varo
