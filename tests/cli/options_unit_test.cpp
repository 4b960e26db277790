#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace varo {
namespace {

struct OptionCase {
    std::vector<std::string> args;
    Options::Mode mode;
    const char* error;  // a part of the usage error, or "" for none
};

TEST(Options, TableOfCommandLines) {
    using M = Options::Mode;
    const OptionCase cases[] = {
        {{"varo"}, M::kScreen, ""},
        {{"varo", "--help"}, M::kHelp, ""},
        {{"varo", "-h"}, M::kHelp, ""},
        {{"varo", "-?"}, M::kHelp, ""},
        {{"varo", "/?"}, M::kHelp, ""},
        {{"varo", "--plan", "x.csv", "/?"}, M::kHelp, ""},
        {{"varo", "--plan", "/?"}, M::kPlan, ""},  // a file of that name, where the system allows one
        {{"varo", "-?x"}, M::kScreen, "unknown option '-x'"},
        {{"varo", "--version"}, M::kVersion, ""},
        {{"varo", "--model", "L330", "--tx", "171.4875", "--rx", "166.6875"}, M::kSheet, ""},
        {{"varo", "--model", "5", "--rx", "80"}, M::kSheet, ""},
        {{"varo", "--model=helnix", "--tx=170", "--ascii"}, M::kSheet, ""},
        {{"varo", "--model", "L330"}, M::kSheet, "give --tx, --rx or both"},
        {{"varo", "--model", "L375", "--tx", "460"}, M::kSheet, "unknown model 'L375'"},
        {{"varo", "--tx", "171"}, M::kSheet, "--tx and --rx go with --model"},
        {{"varo", "--plan", "x.csv"}, M::kPlan, ""},
        {{"varo", "--plan", "-", "--format", "sheet"}, M::kPlan, ""},
        {{"varo", "--plan", "-", "--format", "pdf"}, M::kScreen, "--format takes csv or sheet"},
        {{"varo", "--plan", "-", "--model", "1"}, M::kPlan, "--plan goes without"},
        {{"varo", "--plan", ""}, M::kPlan, "--plan needs a file name"},
        {{"varo", "--format", "csv"}, M::kScreen, "--format goes with --plan"},
        {{"varo", "--ascii"}, M::kScreen, "--ascii goes with"},
        {{"varo", "--frobnicate"}, M::kScreen, "unknown option '--frobnicate'"},
        {{"varo", "--model"}, M::kScreen, "option '--model' needs a value"},
        {{"varo", "-x"}, M::kScreen, "unknown option '-x'"},
        {{"varo", "-xy"}, M::kScreen, "unknown option '-x'"},
        {{"varo", "--plan", "f", "-xy"}, M::kScreen, "unknown option '-x'"},
        {{"varo", "--help=1"}, M::kScreen, "option '--help' takes no value"},
        {{"varo", "--frob=1"}, M::kScreen, "unknown option '--frob'"},
        {{"varo", "--model", "a\x1b[2Jb"}, M::kSheet, "unknown model 'a\\x1b[2Jb'"},
        {{"varo", "stray"}, M::kScreen, "unexpected argument 'stray'"},
        {{"varo", "--version", "extra"}, M::kScreen, "unexpected argument 'extra'"},
        {{"varo", "--help", "--bogus"}, M::kScreen, "unknown option '--bogus'"},
        {{"varo", "--model", "2", "--links", "N9 A1"}, M::kLinks, ""},
        {{"varo", "--model", "2", "--links", "N9", "--ascii"}, M::kLinks, ""},
        {{"varo", "--links", "N9"}, M::kLinks, "--links goes with --model"},
        {{"varo", "--model", "2", "--links", "N9", "--tx", "171"}, M::kLinks, "--links goes without --tx and --rx"},
        {{"varo", "--plan", "-", "--check"}, M::kPlan, ""},
        {{"varo", "--check"}, M::kScreen, "--check goes with --plan"},
        {{"varo", "--plan", "-", "--ascii"}, M::kPlan, "--ascii goes with --model"},
    };
    for (const OptionCase& k : cases) {
        const Options o = ParseOptions(k.args);
        std::string line;
        for (const auto& a : k.args) line += a + " ";
        EXPECT_EQ(o.mode, k.mode) << line;
        if (std::string(k.error).empty()) EXPECT_EQ(o.error, "") << line;
        else EXPECT_NE(o.error.find(k.error), std::string::npos) << line << "-> " << o.error;
    }
    EXPECT_EQ(ParseOptions({"varo", "--model", "l335", "--tx", "1"}).slot, 6);
    const std::string echoed = ParseOptions({"varo", std::string(100000, 'x')}).error;
    EXPECT_EQ(echoed, "unexpected argument '" + std::string(40, 'x') + "...'");
    EXPECT_NE(UsageText().find("Helnix    VHF"), std::string::npos);
    EXPECT_NE(UsageText().find("Exit codes"), std::string::npos);
    EXPECT_EQ(VersionText(), "varo 4.0.0\nVaro/Helnix V4.0\n");
    EXPECT_TRUE(ParseOptions({"varo", "--plan", "-", "--check"}).check);
}

}  // namespace
}  // namespace varo
