#pragma once

#include <string>
#include <vector>

#include "plan/plan.h"

namespace varo {

struct Options {
    enum class Mode { kScreen, kHelp, kVersion, kSheet, kPlan };
    Mode mode = Mode::kScreen;
    int slot = 0;
    std::string tx, rx;
    bool ascii = false;
    std::string plan;
    const PlanWriter* format = FindPlanWriter("csv");
    std::string error;  // a usage error, when not empty
};

Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
std::string VersionText();

}  // namespace varo
