// The program's outputs when they fail: a full disk, a closed output, a
// reader that has gone away. Each must say so and exit 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Shell {
    int code = -1;
    std::string text;  // stdout and stderr of the script
};

// Runs a shell script with $VARO the built program, in a scratch folder of
// the test's own: the tests run in parallel and write the same file names.
Shell RunShell(const std::string& script) {
    const std::string dir =
        ::testing::TempDir() + "varo-output-test-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string command = "mkdir -p '" + dir + "' && cd '" + dir + "' && VARO='" + VARO_BINARY + "' sh -c '" +
                                script + "' 2>&1";
    Shell result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.text.append(buffer, n);
    const int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

constexpr const char* kPlan =
    "awk \"BEGIN{print \\\"model,tx,rx\\\"; for (i = 0; i < 100000; i++) print \\\"2,171.4875,166.6875\\\"}\" > p.csv; ";

TEST(FailedOutput, EveryModeSaysSoAndExitsTwo) {
    struct Case { const char* script; const char* said; };
    const Case cases[] = {
        {"$VARO --plan p.csv > /dev/full", "varo: standard output: No space left on device"},
        {"$VARO --plan p.csv >&-", "varo: standard output: Bad file descriptor"},
        {"$VARO --model 2 --tx 171.4875 > /dev/full", "varo: standard output: No space left on device"},
        {"$VARO --model 2 --tx 171.4875 >&-", "varo: standard output: Bad file descriptor"},
        {"$VARO --help > /dev/full", "varo: standard output: No space left on device"},
        {"$VARO --version > /dev/full", "varo: standard output: No space left on device"},
    };
    for (const Case& k : cases) {
        const Shell run = RunShell(std::string(kPlan) + k.script);
        EXPECT_EQ(run.code, 2) << k.script;
        EXPECT_EQ(run.text, std::string(k.said) + "\n") << k.script;
    }
}

TEST(FailedOutput, AReaderThatLeftStopsThePlanAtOnce) {
    // With SIGPIPE ignored the write fails with EPIPE instead of killing.
    const Shell run = RunShell(std::string(kPlan) +
                               "trap \"\" PIPE; { $VARO --plan p.csv; echo \"exit $?\" >&2; } 2>err | head -1; cat err");
    EXPECT_EQ(run.text, "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
                        "varo: standard output: Broken pipe\nexit 2\n");
}

TEST(PlanFiles, TheOutputMayNotBeTheInputAndADirectoryIsNamedSo) {
    const Shell same = RunShell(std::string(kPlan) + "$VARO --plan p.csv >> p.csv; echo \"exit $?\"; wc -l < p.csv");
    EXPECT_EQ(same.text, "varo: p.csv: it is also the output; write the results to another file\nexit 2\n100001\n");
    const Shell dir = RunShell("mkdir -p d; $VARO --plan d");
    EXPECT_EQ(dir.code, 2);
    EXPECT_EQ(dir.text, "varo: d: cannot be read: Is a directory\n");
}

}  // namespace
