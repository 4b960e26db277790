#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Result {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs the built binary with pipes for its three standard streams.
Result RunVaro(const std::vector<std::string>& args, const std::string& input = "", const char* locale = "C.UTF-8") {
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
        setenv("LC_ALL", locale, 1);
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

// Printed drawings follow the locale as the terminal does; --ascii forces ASCII.
TEST(CommandLine, SheetAndReadBackFollowTheLocale) {
    const std::vector<std::string> sheet = {"--model", "L330", "--tx", "171.4875"};
    const std::vector<std::string> links = {"--model", "L330", "--links", "N9 N7 N5 N3 N2 N0 A5 A2 A1"};
    struct Case { std::vector<std::string> args; const char* locale; bool unicode; };
    const Case cases[] = {
        {sheet, "C.UTF-8", true}, {sheet, "C", false}, {sheet, "POSIX", false},
        {links, "C.UTF-8", true}, {links, "C", false},
    };
    for (const Case& k : cases) {
        for (bool ascii : {false, true}) {
            std::vector<std::string> args = k.args;
            if (ascii) args.push_back("--ascii");
            const Result r = RunVaro(args, "", k.locale);
            EXPECT_EQ(r.code, 0) << k.locale;
            const bool any_unicode = std::any_of(r.out.begin(), r.out.end(), [](char c) { return c & 0x80; });
            EXPECT_EQ(any_unicode, k.unicode && !ascii) << args[3] << " " << k.locale << " ascii " << ascii;
        }
    }
}

TEST(CommandLine, ReadBackOfABoard) {
    const Result r = RunVaro({"--model", "l330", "--links", "a1,A2 n9 N7 N5 N3 N2 N0 A5"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Links cut     N9 N7 N5 N3 N2 N0 A5 A2 A1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Synthesiser   171.4875 MHz\n"
                         "Transmit      171.4875 MHz, in the band 136 MHz to 174 MHz\n"
                         "Receive       192.8875 MHz, out of the band 136 MHz to 174 MHz\n"),
              std::string::npos)
        << r.out;
    const Result pads = RunVaro({"--model", "L315", "--links", "N8 N4 N3"});
    EXPECT_NE(pads.out.find("Pads open     N8 N4 N3\n"), std::string::npos) << pads.out;
    EXPECT_NE(pads.out.find("Transmit      70 MHz, in the band 70 MHz to 88 MHz\n"), std::string::npos) << pads.out;
    const Result refused = RunVaro({"--model", "L310", "--links", "N9 N8"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "varo: --links: 'N9' has no link on this board; the links of this board are "
                           "N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0\n");
}

// The sample plan the README and the man page use says what they say of it.
TEST(CommandLine, TheSamplePlanComputedAndChecked) {
    const std::string plan = std::string(VARO_SOURCE_DIR) + "/examples/fleet.csv";
    const Result computed = RunVaro({"--plan", plan});
    EXPECT_EQ(computed.code, 1);  // the old Low Band radio's 90 MHz
    EXPECT_NE(computed.out.find("\nold,hill,L310,90,,,,,The transmit frequency is out of range,\n"), std::string::npos);
    const Result checked = RunVaro({"--plan", plan, "--check"});
    EXPECT_EQ(checked.code, 1);
    EXPECT_NE(checked.out.find("\nvan 7,depot,L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,N9 N6 N2 N0 A2 A1,"
                               "145.2875,ok,,match\n"),
              std::string::npos)
        << checked.out;
    EXPECT_NE(checked.out.find(",ok,,tx links set 171.4625 MHz\n"), std::string::npos);
    EXPECT_NE(checked.out.find("\nspare,depot,Helnix,175,170,"), std::string::npos);
    EXPECT_NE(checked.out.find("the links set 171.48125 MHz,no tx links recorded\n"), std::string::npos);
}

TEST(CommandLine, PlanOfTheTypicalChannel) {
    const Result r = RunVaro({"--plan", "-"}, "model,tx,rx\nL330,171.4875,166.6875\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              "model,tx,rx,tx_links,rx_synth_mhz,rx_links,status,warning\n"
              "L330,171.4875,166.6875,N9 N7 N5 N3 N2 N0 A5 A2 A1,145.2875,N9 N6 N2 N0 A2 A1,ok,\n");
}

TEST(CommandLine, ExitCodesAndMessages) {
    struct Case { std::vector<std::string> args; std::string input; int code; const char* out; const char* err; };
    const Case cases[] = {
        {{"--help"}, "", 0, "usage: varo", ""},
        {{"--version"}, "", 0, "varo 4.0.0\nVaro/Helnix V4.0\n", ""},
        {{"--version", "extra"}, "", 2, "", "varo: unexpected argument 'extra'; try 'varo --help'\n"},
        {{"--model", "l330", "--tx", "200"}, "", 1, "",
         "varo: transmit 200: The transmit frequency is out of range (136 MHz to 174 MHz for L330)\n"},
        {{"--model", "l330", "--tx", "171", "--rx", "17x"}, "", 1, "", "varo: receive 17x: Invalid frequency\n"},
        {{"--model", "L370", "--tx", "410", "--rx", "480"}, "", 1, "",
         "varo: transmit 410, receive 480: The frequencies must both in the same range "
         "(400 MHz to 470 MHz or 450 MHz to 520 MHz for L370)\n"},
        {{"--model", "l330", "--tx", "171.4870"}, "", 0, "171.4870  Khz",
         "varo: tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz\n"},
        {{"--model", "x", "--tx", "170"}, "", 2, "",
         "varo: unknown model 'x' (the models are L310, L330, L370, Helnix, L315 or L335); try 'varo --help'\n"},
        {{"--model", "L330", "--links", "N9 N9"}, "", 2, "", "varo: --links: 'N9' is given twice; the links of this board are N9 N8"},
        {{"--plan", "-", "--check"}, "model,tx,rx,tx_links\nL330,171.4875,,N9\n", 1, ",tx links set 128 MHz\n", ""},
        {{"--model", "1"}, "", 2, "", "give --tx, --rx or both"},
        {{"--plan", "/no/such/plan.csv"}, "", 2, "", "varo: /no/such/plan.csv: No such file or directory\n"},
        {{"--plan", "-"}, "a,b\n1,2\n", 2, "", "varo: standard input:1: the header has no 'model' column"},
        {{"--plan", "-"}, "model,tx,rx\nL310,70,\nL310,90,\n", 1, "L310,90,,,,,The transmit frequency is out of range,\n", ""},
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

namespace {

// What the bash completion offers after the words typed; the script goes
// to bash on its standard input, so no quoting of it matters.
std::string Completions(const std::string& words) {
    const std::string script = "source '" + std::string(VARO_SOURCE_DIR) + "/completion/varo.bash'\n"
                               "COMP_WORDS=('" + VARO_BINARY + "' " + words + ")\n"
                               "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "_varo\n"
                               "echo \"${COMPREPLY[*]}\"\n";
    std::string out;
    FILE* pipe = popen(("bash <<'SCRIPT'\n" + script + "SCRIPT\n").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[1024];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Completion, ModelsInAnyCaseFormatsAndOptions) {
    EXPECT_EQ(Completions("--model h"), "Helnix\n");
    EXPECT_EQ(Completions("--model l33"), "L330 L335\n");
    EXPECT_EQ(Completions("--plan x.csv --format s"), "sheet\n");
    EXPECT_EQ(Completions("--li"), "--links\n");
}

}  // namespace
