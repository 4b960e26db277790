#pragma once

#include <string>
#include <vector>

#include "plan/plan.h"

namespace varo {

struct Options {
    enum class Mode { kScreen, kHelp, kVersion, kSheet, kLinks, kPlan };
    Mode mode = Mode::kScreen;
    int slot = 0;
    std::string tx, rx;
    std::string links;  // the labels of a board read back
    bool ascii = false;
    std::string plan;
    bool check = false;  // the plan's links columns are what the boards have
    const PlanWriter* format = FindPlanWriter("csv");
    std::string error;  // a usage error, when not empty
};

Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
std::string VersionText();

}  // namespace varo
