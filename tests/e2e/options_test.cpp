#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built binary with pipes for its three standard streams.
Result RunVaro(const std::vector<std::string>& args, const std::string& input = "") {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(VARO_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("LANG", "C.UTF-8", 1);
        execv(VARO_BINARY, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) ADD_FAILURE() << "write";
    close(in[1]);
    Result r;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    for (int open_fds = 2; open_fds > 0;) {
        if (poll(fds, 2, 10000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

TEST(CommandLine, SheetOfTheTypicalRun) {
    const Result r = RunVaro({"--model", "L330", "--tx", "171.4875", "--rx", "166.6875"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("║                              Model:  L330      VHF HiBand                    ║\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("║          N9 N7 N5 N3 N2 N0           │              N9 N6 N2 N0              ║\n"
                         "║          A5 A2 A1                    │              A2 A1                    ║\n"),
              std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
}

TEST(CommandLine, PlanOfTheTypicalChannel) {
    const Result r = RunVaro({"--plan", "-"}, "model,tx,rx\nL330,171.4875,166.6875\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status\n"
              "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,145.2875,N9 N6 N2 N0 A2 A1,ok\n");
}

TEST(CommandLine, ExitCodesAndMessages) {
    struct Case { std::vector<std::string> args; std::string input; int code; const char* out; const char* err; };
    const Case cases[] = {
        {{"--help"}, "", 0, "usage: varo", ""},
        {{"--version"}, "", 0, "Varo/Helnix V4.0", ""},
        {{"--model", "l330", "--tx", "200"}, "", 1, "", "varo: The transmit frequency is out of range\n"},
        {{"--model", "x", "--tx", "170"}, "", 2, "", "unknown model 'x'"},
        {{"--model", "1"}, "", 2, "", "give --tx, --rx or both"},
        {{"--plan", "/no/such/plan.csv"}, "", 2, "", "varo: /no/such/plan.csv: No such file or directory\n"},
        {{"--plan", "-"}, "a,b\n1,2\n", 2, "", "varo: standard input:1: the header has no 'model' column"},
        {{"--plan", "-"}, "model,tx,rx\nL310,70,\nL310,90,\n", 1, "L310,90,,,,,The transmit frequency is out of range\n", ""},
        {{"--plan", "-", "--format", "sheet"}, "model,tx,rx\n5,80,\n", 0, "  Model     L315      Low Band\n", ""},
        {{"--bogus"}, "", 2, "", "varo: unknown option '--bogus'; try 'varo --help'\n"},
    };
    for (const Case& k : cases) {
        const Result r = RunVaro(k.args, k.input);
        EXPECT_EQ(r.code, k.code) << k.args[0];
        EXPECT_NE(r.out.find(k.out), std::string::npos) << k.args[0] << ": " << r.out;
        EXPECT_NE(r.err.find(k.err), std::string::npos) << k.args[0] << ": " << r.err;
        if (std::string(k.err).empty()) {
            EXPECT_EQ(r.err, "") << k.args[0];
        }
    }
}

}  // namespace
