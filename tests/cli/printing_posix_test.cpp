// The print key's command, run beside the screen: answers, the time limit,
// commands that leave something running, and stopping with all it started.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "cli/printing.h"
#include "print_fixture.h"
#include "cli/sheet.h"

namespace varo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::Print;

std::string Scratch(const std::string& name) {
    return ::testing::TempDir() + "varo-print-unit-" + std::to_string(getpid()) + "-" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the process is gone (or only a zombie waiting to be reaped).
bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return true;
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

bool GoneWithin(pid_t pid, milliseconds limit) {
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        if (Gone(pid)) return true;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return Gone(pid);
}

pid_t PidIn(const std::string& path, milliseconds limit = testing::kPatience) {
    for (const auto until = Clock::now() + limit; Clock::now() < until;) {
        const std::string text = ReadAll(path);
        if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
        std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
}

// How a command's end reads on the answer row, and how soon it comes.
TEST(PrintCommand, AnswersWhenTheCommandEnds) {
    const std::string file = Scratch("printed.txt");
    struct Case {
        std::string command;
        std::string answer;
    };
    const Case cases[] = {
        {"cat > '" + file + "'", "Printed: sent to cat > '" + file + "'"},
        {"echo 'no such printer' >&2; exit 3", "Printing failed: no such printer"},
        {"printf 'first\\r\\nsecond\\n'; exit 1", "Printing failed: first"},
        {"exit 4", "Printing failed: VARO_PRINT ended with 4"},
        {"kill -9 $$", "Printing failed: VARO_PRINT ended with 137"},
        // What it leaves running holds the output open; the answer does not
        // wait for it (which would take past "at once").
        {"(sleep 15 &); echo queued", "Printed: sent to (sleep 15 &); echo queued"},
        {"sleep 15 & exit 2", "Printing failed: VARO_PRINT ended with 2"},
        // What a command says, and the command line, in the screen's
        // characters (code page 437): é and ü as themselves; Cyrillic, and
        // a byte that is not a character here, as '?'.
        {"printf 'Jos\\303\\251 M\\303\\274ller: \\320\\237 out of paper\\n'; exit 1",
         "Printing failed: Jos\x82 M\x81ller: ? out of paper"},
        {"printf 'tray \\351mpty'; exit 1", "Printing failed: tray ?mpty"},
        {"cat > /dev/null # Jos\xC3\xA9 \xD0\x9F\xD0\xBB", "Printed: sent to cat > /dev/null # Jos\x82 ??"},
        // Never reads its input, writes far more than is kept.
        {"head -c 1000000 /dev/zero | tr '\\0' x", "Printed: sent to head -c 1000000 /dev/zero | tr '\\0' x"},
    };
    for (const Case& c : cases) {
        Print print(c.command);
        EXPECT_EQ(print.AnswerWithin(testing::kPatience), c.answer) << c.command;
        EXPECT_LT(print.Took(), testing::kAtOnce) << c.command;
    }
    Print print("cat > '" + file + "'");
    ASSERT_NE(print.AnswerWithin(testing::kPatience), "");
    EXPECT_EQ(ReadAll(file), ScreenText(print.screen, true));
    std::remove(file.c_str());
}

TEST(PrintCommand, ThatIsNotThereSaysWhatTheShellSaid) {
    Print print("/nonexistent/printer");
    const std::string answer = print.AnswerWithin(testing::kPatience);
    EXPECT_EQ(answer.rfind("Printing failed: ", 0), 0u) << answer;
    EXPECT_NE(answer.find("/nonexistent/printer"), std::string::npos) << answer;
}

// A command that does not end is stopped at the time limit, with what it
// started, even one that ignores SIGTERM; the answer says so.
TEST(PrintCommand, PastTheTimeLimitIsStopped) {
    for (const char* command : {"yes", "sleep 100 & echo $! > '%s'; wait", "trap '' TERM; sleep 100 & echo $! > '%s'; wait"}) {
        const std::string pid_file = Scratch("left.pid");
        std::string line = command;
        for (std::size_t at; (at = line.find("%s")) != std::string::npos;) line.replace(at, 2, pid_file);
        Print print(line, milliseconds(1000));
        EXPECT_EQ(print.AnswerWithin(testing::kPatience), "Printing stopped: VARO_PRINT had not ended after 1 s")
            << command;
        EXPECT_GE(print.Took(), milliseconds(1000));
        // Stopped at the limit, and killed shortly after where it holds on;
        // not left to run its 100 s.
        EXPECT_LT(print.Took(), milliseconds(1000) + testing::kAtOnce) << command;
        if (line != command) {
            const pid_t left = PidIn(pid_file);
            ASSERT_GT(left, 0);
            EXPECT_TRUE(GoneWithin(left, testing::kPatience)) << command;
        }
        std::remove(pid_file.c_str());
    }
}

// A print given up before it ended (the program ending: Esc, Ctrl-C, a
// signal) stops the command and all it started, at once; `ended` is not
// called for it.
TEST(PrintCommand, GivenUpStopsItAndAllItStarted) {
    const std::string pid_file = Scratch("given-up.pid");
    auto print = std::make_unique<Print>("sleep 100 & echo $! > '" + pid_file + "'; yes > /dev/null");
    const pid_t left = PidIn(pid_file);
    ASSERT_GT(left, 0);
    EXPECT_FALSE(print->job->Outcome().has_value());
    const auto before = Clock::now();
    print->job.reset();
    EXPECT_LT(Clock::now() - before, testing::kAtOnce);
    EXPECT_TRUE(GoneWithin(left, testing::kPatience));
    EXPECT_FALSE(print->ended_at.has_value());
    std::remove(pid_file.c_str());
}

}  // namespace
}  // namespace varo
