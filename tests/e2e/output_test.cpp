// The program's outputs when they fail: a full disk, a closed output, a
// reader that has gone away. Each must say so and exit 2.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Shell {
    int code = -1;
    std::string text;  // stdout and stderr of the script
};

// The process's own: another run of the suite (the sanitizers' build, a
// second checkout) may run the same test at the same time.
std::string ScratchFolder() {
    return ::testing::TempDir() + "varo-output-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Each test's scratch folder goes when the test ends.
class RemovesItsScratchFolder : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        const std::string command = "rm -rf '" + ScratchFolder() + "'";
        if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
    }
};

const bool kCleanUp = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RemovesItsScratchFolder);
    return true;
}();

// Runs a shell script with $VARO the built program, in a scratch folder of
// the test's own: the tests run in parallel and write the same file names.
Shell RunShell(const std::string& script) {
    const std::string dir = ScratchFolder();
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

namespace {

// Runs the program on a plan with its standard output a pipe that the
// parent left non-blocking, read slowly: the program must wait for the
// reader, as a terminal program does, and lose nothing.
struct PipeRun {
    int status = -1;
    std::size_t bytes = 0;
    std::string error;
};

// Waits until the pipe can take no more, so that its writer meets EAGAIN,
// or until the writer has ended (it is not reaped here). Asked through a
// write end of the pipe's own, which the caller closes after.
void WaitUntilFull(int write_end, pid_t writer) {
    for (int waited_ms = 0; waited_ms < 30000; ++waited_ms) {
        pollfd room{write_end, POLLOUT, 0};
        siginfo_t ended{};
        if (poll(&room, 1, 0) == 0) return;
        if (waitid(P_PID, static_cast<id_t>(writer), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
            return;
        usleep(1000);
    }
}

PipeRun PlanIntoANonBlockingPipe(const std::string& plan) {
    PipeRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        execl(VARO_BINARY, "varo", "--plan", plan.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    WaitUntilFull(out[1], child);
    close(out[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.bytes += static_cast<std::size_t>(n);
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.error.append(buffer, static_cast<std::size_t>(n));
    close(out[0]), close(err[0]);
    waitpid(child, &run.status, 0);
    return run;
}

TEST(PlanOutput, ANonBlockingOutputIsWaitedFor) {
    const Shell made = RunShell(std::string(kPlan) + "$VARO --plan p.csv | wc -c; pwd");
    ASSERT_EQ(made.code, 0);
    const std::size_t newline = made.text.find('\n');
    const std::size_t want = std::stoul(made.text.substr(0, newline));
    const std::string dir = made.text.substr(newline + 1, made.text.size() - newline - 2);
    const PipeRun run = PlanIntoANonBlockingPipe(dir + "/p.csv");
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << " " << run.error;
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.bytes, want);
}

// An event loop's parent: the plan written into a non-blocking standard
// input in pieces with pauses, standard output and error one non-blocking
// pipe read slowly. Every byte of both must come through.
struct SharedPipeRun {
    int status = -1;
    std::string text;  // stdout and stderr as they came
};

SharedPipeRun PlanThroughNonBlockingPipes(const std::string& plan) {
    SharedPipeRun run;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return run;
    fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
    fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        execl(VARO_BINARY, "varo", "--plan", "-", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    signal(SIGPIPE, SIG_IGN);  // a program that stopped reading is a failed write here, not the test's end
    std::thread feeder([&plan, to = in[1]] {
        for (std::size_t at = 0; at < plan.size(); at += 50000) {
            usleep(20 * 1000);  // a pause, for the program to find its input empty: it may or may not
            const std::string_view piece = std::string_view(plan).substr(at, 50000);
            for (std::size_t done = 0; done < piece.size();) {
                const ssize_t n = write(to, piece.data() + done, piece.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
        }
        close(to);
    });
    WaitUntilFull(out[1], child);  // on both outputs
    close(out[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    feeder.join();
    waitpid(child, &run.status, 0);
    return run;
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(PlanOutput, NonBlockingInputAndSharedOutputsLoseNothing) {
    // Every row has a field past the header's: one diagnostic a row.
    std::string plan = "model,tx,rx\n";
    for (int i = 0; i < 20000; ++i) plan += "L330,171.4875,166.6875,extra\n";
    const SharedPipeRun run = PlanThroughNonBlockingPipes(plan);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << " " << run.text.substr(0, 300);
    EXPECT_EQ(run.text.find("Resource temporarily unavailable"), std::string::npos);
    EXPECT_EQ(Count(run.text, "varo: standard input:"), 20000u);
    EXPECT_EQ(Count(run.text, ",extra"), 20000u);  // each row's output keeps its extra field
}

// Little memory must not kill the program: it reads the plan in order or,
// where even that cannot be had, says so after what it wrote.
TEST(PlanOutput, LittleMemoryEndsInAnAnswerNotAnAbort) {
    const std::string make = "awk \"BEGIN{print \\\"model,tx,rx\\\"; for (i = 0; i < 500000; i++) "
                             "print \\\"2,171.4875,166.6875\\\"}\" > big.csv; ";
    for (const char* limit : {"40000", "60000", "120000"}) {
        const Shell run = RunShell(make + "ulimit -v " + limit + "; $VARO --plan big.csv > o.csv; echo \"exit $?\"; wc -l < o.csv");
        const bool whole = run.text == "exit 0\n500001\n";
        const bool said = run.text.starts_with("varo: big.csv: out of memory\nexit 2\n");
        EXPECT_TRUE(whole || said) << limit << ": " << run.text;
    }
}

}  // namespace
