#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli/options.h"
#include "cli/platform.h"
#include "help_platform.h"
#include "radio/catalogue.h"
#include "radio/frequency.h"

namespace varo {
namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(VARO_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << relative;
    return text.str();
}

std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

// --help, the man page and the README name the same options, so they
// cannot drift apart. A key name such as Ctrl-C is not an option.
TEST(Help, HelpManPageAndReadmeNameTheSameOptions) {
    const std::set<std::string> help = Matches(UsageText(), R"((?:^|[^A-Za-z-])(--[a-z]+|-[a-zA-Z])\b)");
    // The man page writes each hyphen as \-.
    std::set<std::string> man;
    for (const std::string& o : Matches(ReadSource("varo.1.in"), R"((?:^|[^A-Za-z\\-])((?:\\-){1,2}[a-zA-Z][a-z]*)\b)")) {
        std::string plain;
        for (char c : o)
            if (c != '\\') plain += c;
        if (plain.size() == 2 || plain.starts_with("--")) man.insert(plain);
    }
    EXPECT_EQ(help, man);
    EXPECT_TRUE(help.count("--links") && help.count("--check") && help.count("-V"));
    const std::string readme = ReadSource(testing::ThisPlatformHelp().readme);
    for (const std::string& option : help) {
        if (option.starts_with("--")) {
            EXPECT_NE(readme.find(option), std::string::npos) << option;
        }
    }
}

TEST(Help, TheManPageListsEveryModelWithItsBands) {
    const std::string man = ReadSource("varo.1.in");
    for (int slot = 1; slot <= kOfferedSlots; ++slot) {
        std::string name(LoadCatalogue().ModelName(slot));
        name = std::regex_replace(name, std::regex(" +"), " ");
        const std::string row = std::to_string(slot) + "\t" + name + "\t" + BandsText(ModelCatalogue::GroupOfSlot(slot));
        EXPECT_NE(man.find(row), std::string::npos) << row;
        EXPECT_NE(UsageText().find(BandsText(ModelCatalogue::GroupOfSlot(slot))), std::string::npos) << slot;
    }
}

// The environment and the exit codes are in the help, the man page and the
// README of each platform; the other platforms' words are in none of what
// the program says.
TEST(Help, ThisPlatformsWordsInEveryPlace) {
    const testing::PlatformHelp& platform = testing::ThisPlatformHelp();
    const std::string man = ReadSource("varo.1.in"), readme = ReadSource(platform.readme), help = UsageText();
    for (const std::string& name : platform.named) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
        EXPECT_NE(man.find(name), std::string::npos) << name;
        EXPECT_NE(readme.find(name), std::string::npos) << name;
    }
    const platform::PlatformWords& words = platform::kWords;
    for (std::string said : {help, std::string(words.display), std::string(words.not_interactive)}) {
        // A product's name, not a terminal's.
        said = std::regex_replace(said, std::regex("Windows Terminal"), "");
        for (const std::string& word : platform.not_named)
            EXPECT_FALSE(std::regex_search(said, std::regex(word))) << word << " in:\n" << said;
    }
}

// The README's synopsis is what --help prints, line for line.
TEST(Help, TheReadmeShowsTheSynopsisOfTheHelp) {
    const std::string help = UsageText(), readme = ReadSource("README.md");
    const std::string synopsis = help.substr(0, help.find("\n\n") + 1);
    std::string indented;
    for (std::size_t at = 0; at < synopsis.size();) {
        const std::size_t end = synopsis.find('\n', at);
        indented += "    " + synopsis.substr(at, end - at + 1);
        at = end + 1;
    }
    EXPECT_NE(readme.find(indented), std::string::npos) << indented;
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// The standard sections stand in the order man-pages(7) gives them.
TEST(Help, TheManPageSectionsStandInTheUsualOrder) {
    const std::string man = ReadSource("varo.1.in");
    const char* order[] = {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT",
                           "FILES", "BUGS", "EXAMPLES", "REPORTING BUGS", "SEE ALSO"};
    std::size_t last = 0;
    for (const char* name : order) {
        const std::size_t at = man.find(".SH " + std::string(name) + "\n");
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_GT(at, last) << name;
        last = at;
    }
}

}  // namespace
}  // namespace varo
