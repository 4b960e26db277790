// Builds only if the plan's public header stands alone and declares all
// that the command line calls.
#include "plan/plan.h"

int main() {
    const varo::PlanWriter* csv = varo::FindPlanWriter("csv");
    const varo::PlanOutput output{[](std::string_view) { return true; }, {}};
    return varo::RunPlan([](char*, std::size_t) { return 0L; }, "empty", *csv, output).ExitCode();
}
