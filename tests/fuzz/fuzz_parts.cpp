// Feeds the same plan through parts on several workers and through reading
// in order, and compares the two byte for byte; then runs it again with
// allocations failing from a point the input picks. A run that ran out of
// memory may only say so, after the start of the whole output.
//
// The input: one byte of settings (workers, writer, mode, how failures
// come), two bytes of the first failing allocation, one of the read size,
// then the plan. In the plan, 0x01 and a count byte repeat the text since
// the last 0x01 (or the first line's end), so a small input makes a plan
// across many 64 KiB part edges.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "failing_new.h"
#include "plan/plan.h"
#include "plan_input.h"

namespace {

constexpr std::size_t kMostPlanBytes = 256 << 10;  // four part edges
// A wide header over many short rows makes an output far larger than the
// plan; past this much (rows times the header's bytes) a run is too slow
// to search with.
constexpr std::size_t kMostOutputBytes = 16 << 20;

using varo::fuzz::Expect;
using varo::fuzz::Pieces;

std::string Expand(std::string_view input) {
    std::string plan;
    std::size_t segment = std::string::npos;  // where the text since the last marker starts
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] != '\x01' || i + 1 == input.size()) {
            plan += input[i];
            continue;
        }
        if (segment == std::string::npos) segment = std::min(plan.find('\n') + 1, plan.size());
        const std::string repeated = plan.substr(segment);
        const std::size_t times = 16 * (static_cast<unsigned char>(input[++i]) + 1);
        for (std::size_t t = 1; t < times && plan.size() + repeated.size() <= kMostPlanBytes; ++t) plan += repeated;
        segment = plan.size();
    }
    return plan;
}

struct Run {
    int code = -1;
    std::string error;
    std::string out;
    std::string warnings;  // one a line
};

struct Settings {
    unsigned workers;
    const varo::PlanWriter* writer;
    varo::PlanMode mode;
    bool every_later;
    bool failing_in_order;
    long first_failing;
    std::size_t step;
};

// Room made for what a whole run writes, so that the run's own allocations
// are the only ones that fail.
Run RunOnce(std::string_view plan, const Settings& s, unsigned workers, long first_failing, const Run* whole) {
    Run run;
    if (whole != nullptr) {
        run.out.reserve(whole->out.size());
        run.warnings.reserve(whole->warnings.size());
    }
    const varo::PlanOutput output{[&run](std::string_view bytes) { run.out += bytes; return true; },
                                  [&run](std::string_view line) { (run.warnings += line) += '\n'; }};
    varo::ByteSource source = Pieces(plan, s.step);
    varo::testing::FailAllocations(first_failing, s.every_later);
    try {
        const varo::PlanOutcome outcome = varo::RunPlan(std::move(source), "plan.csv", *s.writer, output, {s.mode, workers});
        varo::testing::StopFailing();
        run.code = outcome.ExitCode();
        run.error = outcome.error;
    } catch (const std::bad_alloc&) {
        varo::testing::StopFailing();
        Expect(run.out.empty() && run.warnings.empty(), "bad_alloc left the run after it wrote");
        run.code = 2;
        run.error = "varo: plan.csv: out of memory";
    }
    return run;
}

bool SameRun(const Run& a, const Run& b) {
    return a.code == b.code && a.error == b.error && a.out == b.out && a.warnings == b.warnings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::uint8_t flags = data[0];
    Settings s;
    s.workers = 2 + flags % 3;
    s.writer = varo::FindPlanWriter((flags & 0x04) != 0 ? "sheet" : "csv");
    s.mode = (flags & 0x08) != 0 ? varo::PlanMode::kCheck : varo::PlanMode::kCompute;
    s.every_later = (flags & 0x10) != 0;
    s.failing_in_order = (flags & 0x20) != 0;
    s.first_failing = data[1] | (data[2] << 8);
    s.step = data[3] < 8 ? std::size_t{1} << 16 : data[3] * 61u;
    const std::string plan = Expand(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4));
    const std::size_t header_bytes = std::min(plan.find_first_of("\r\n"), plan.size());
    const auto line_ends = std::count_if(plan.begin(), plan.end(), [](char c) { return c == '\n' || c == '\r'; });
    if (header_bytes * static_cast<std::size_t>(line_ends) > kMostOutputBytes) return 0;

    const Run in_order = RunOnce(plan, s, 1, -1, nullptr);
    const Run in_parts = RunOnce(plan, s, s.workers, -1, nullptr);
    Expect(SameRun(in_parts, in_order), "parts and reading in order differ");

    const Run failing = RunOnce(plan, s, s.failing_in_order ? 1 : s.workers, s.first_failing, &in_order);
    if (SameRun(failing, in_order)) return 0;
    Expect(failing.code == 2, "a run short of memory ended otherwise than with exit 2");
    Expect(failing.error == "varo: plan.csv: out of memory", "a run short of memory did not say so");
    Expect(in_order.out.starts_with(failing.out), "a run short of memory wrote what the whole run does not");
    Expect(in_order.warnings.starts_with(failing.warnings), "a run short of memory warned otherwise");
    return 0;
}
