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

// Text as Windows's own text files end their lines.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
}

// The stand-in printing command, built beside this test.
std::string HelperPath() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    return path.substr(0, path.find_last_of('\\') + 1) + "varo_print_helper.exe";
}
std::string Helper() { return "\"" + HelperPath() + "\""; }

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// PATH as this test sets it for the system's printing, given back after.
class PathFor {
public:
    explicit PathFor(const std::string& folders) {
        char old[32767];
        const DWORD length = GetEnvironmentVariableA("PATH", old, sizeof old);
        saved_.assign(old, length);
        SetEnvironmentVariableA("PATH", folders.c_str());
    }
    ~PathFor() { SetEnvironmentVariableA("PATH", saved_.c_str()); }

private:
    std::string saved_;
};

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
        EXPECT_EQ(print.AnswerWithin(testing::kPatience), c.answer) << c.command;
        EXPECT_LT(print.Took(), testing::kAtOnce) << c.command;
    }
    Print print(copy);
    ASSERT_NE(print.AnswerWithin(testing::kPatience), "");
    std::ifstream printed("printed 2.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), WithCrLf(ScreenText(print.screen, true)));
    printed.close();
    DeleteFileA("printed 2.txt");
}

// A command that does not end is stopped at the time limit; one given up
// is stopped at once, and `ended` is not called for it.
TEST(PrintCommand, PastTheTimeLimitOrGivenUpIsStopped) {
    Print print(Helper() + " never", milliseconds(1000));
    EXPECT_EQ(print.AnswerWithin(testing::kPatience), "Printing stopped: VARO_PRINT had not ended after 1 s");
    EXPECT_GE(print.Took(), milliseconds(1000));
    EXPECT_LT(print.Took(), milliseconds(1000) + testing::kAtOnce);

    Print given_up(Helper() + " never");
    EXPECT_FALSE(given_up.job->Outcome().has_value());
    const auto before = Clock::now();
    given_up.job.reset();
    EXPECT_LT(Clock::now() - before, testing::kAtOnce);
    EXPECT_FALSE(given_up.ended_at.has_value());
}

// Without VARO_PRINT the sheet goes to the default printer through
// PowerShell's Out-Printer, found on PATH (here a stand-in that keeps what
// it was given): the sheet in a text file of its own, UTF-8 with a
// byte-order mark and CRLF line ends, gone once the print is over; what
// PowerShell says when it fails is the answer; without PowerShell the
// answer says what to do.
TEST(SystemPrint, GoesToTheDefaultPrinterThroughPowerShell) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "varo-ps-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(HelperPath().c_str(), (folder + "powershell.exe").c_str(), FALSE));
    {
        const PathFor path(folder + ";" + folder + "none");
        Print print("");
        EXPECT_EQ(print.AnswerWithin(testing::kPatience), "Printed: sent to the default printer");
        EXPECT_EQ(ReadAll(folder + "powershell-printed.txt"), "\xEF\xBB\xBF" + WithCrLf(ScreenText(print.screen, true)));
        const std::string command = ReadAll(folder + "powershell-command.txt");
        EXPECT_NE(command.find("-NoProfile -NonInteractive -Command \"Get-Content -LiteralPath '"), std::string::npos)
            << command;
        EXPECT_NE(command.find("' -Encoding UTF8 | Out-Printer\""), std::string::npos) << command;
        const std::size_t from = command.find("-LiteralPath '") + 14;
        const std::string sheet = command.substr(from, command.find('\'', from) - from);
        print.job.reset();
        EXPECT_EQ(GetFileAttributesA(sheet.c_str()), INVALID_FILE_ATTRIBUTES) << sheet << " is left behind";

        std::ofstream(folder + "powershell-fails.txt") << "Out-Printer : No printers are installed.\r\nAt line:1\r\n";
        Print failed("");
        EXPECT_EQ(failed.AnswerWithin(testing::kPatience), "Printing failed: Out-Printer : No printers are installed.");
    }
    {
        const PathFor path(folder + "none");
        Print nowhere("");
        EXPECT_EQ(nowhere.AnswerWithin(testing::kPatience),
                  "Printing failed: no PowerShell to print with; set VARO_PRINT, as README.txt says");
    }
    for (const char* file : {"powershell.exe", "powershell-printed.txt", "powershell-command.txt", "powershell-fails.txt"})
        DeleteFileA((folder + file).c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace varo
