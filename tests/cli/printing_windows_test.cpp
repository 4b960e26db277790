// The print key's command on Windows, run beside the screen: answers, the
// time limit, a command that leaves something running, a quoted path.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>

#include "cli/printing.h"
#include "print_fixture.h"
#include "cli/sheet.h"

namespace varo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Print;

// The stand-in printing command, built beside this test.
std::string Helper() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    return "\"" + path.substr(0, path.find_last_of('\\') + 1) + "varo_print_helper.exe\"";
}

TEST(PrintCommand, AnswersWhenTheCommandEnds) {
    const std::string copy = Helper() + " > \"printed 2.txt\"";
    struct Case {
        std::string command;
        std::string answer;
    };
    const Case cases[] = {
        {copy, "Printed: sent to " + copy},
        {"exit /b 3", "Printing failed: VARO_PRINT ended with 3"},
        {"echo no such printer>&2& exit /b 2", "Printing failed: no such printer"},
        // What it leaves running holds the output open; the answer does not wait for it.
        {Helper() + " leave", "Printed: sent to " + Helper() + " leave"},
        // In the screen's characters (code page 437): what a command says in
        // the console's code page, what cmd says of a UTF-8 line, the line
        // itself; Cyrillic as '?'.
        {Helper() + " jam", "Printing failed: Jos\x82 M\x81ller: out of paper"},
        {"echo Jos\xC3\xA9 \xD0\x9F>&2& exit /b 1", "Printing failed: Jos\x82 ?"},
        {"rem Jos\xC3\xA9 \xD0\x9F\xD0\xBB", "Printed: sent to rem Jos\x82 ??"},
    };
    for (const Case& c : cases) {
        Print print(c.command);
        EXPECT_EQ(print.AnswerWithin(milliseconds(5000)), c.answer) << c.command;
        EXPECT_LT(print.Took(), milliseconds(3000)) << c.command;
    }
    Print print(copy);
    ASSERT_NE(print.AnswerWithin(milliseconds(5000)), "");
    std::ifstream printed("printed 2.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), ScreenText(print.screen, true));
    printed.close();
    DeleteFileA("printed 2.txt");
}

// A command that does not end is stopped at the time limit; one given up
// is stopped at once, and `ended` is not called for it.
TEST(PrintCommand, PastTheTimeLimitOrGivenUpIsStopped) {
    Print print(Helper() + " never", milliseconds(1000));
    EXPECT_EQ(print.AnswerWithin(milliseconds(5000)), "Printing stopped: VARO_PRINT had not ended after 1 s");
    EXPECT_GE(print.Took(), milliseconds(1000));
    EXPECT_LT(print.Took(), milliseconds(3000));

    Print given_up(Helper() + " never");
    Sleep(300);
    EXPECT_FALSE(given_up.job->Outcome().has_value());
    const auto before = Clock::now();
    given_up.job.reset();
    EXPECT_LT(Clock::now() - before, milliseconds(1000));
    EXPECT_FALSE(given_up.ended_at.has_value());
}

}  // namespace
}  // namespace varo
