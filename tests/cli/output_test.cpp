// Standard output's writes that must end on whole characters.
#include <gtest/gtest.h>

#include <string>

#include "cli/output.h"

namespace varo {
namespace {

// How much of a write is sent at once: a character cut at the end waits.
TEST(Output, WholeCharactersLeaveACutCharacterForTheNextWrite) {
    struct Case {
        std::string text;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"plain", 5},
        {"B\xC3\xA4", 3},                     // ä whole
        {"B\xC3", 1},                         // ä cut after its first byte
        {"\xE8\xA8\x88", 3},                  // 計 whole
        {"x\xE8\xA8", 1},                     // 計 cut
        {"x\xE8", 1},
        {"\xF0\x9F\x98\x80", 4},              // 😀 whole
        {"ab\xF0\x9F\x98", 2},                // 😀 cut after three bytes
        {"\x80\x80\x80\x80", 4},              // not UTF-8: sent as it is
        {"a\xC3\xA4\xC3", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(WholeCharacters(c.text), c.whole) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace varo
