// Starts a program on an 80 x 25 pseudo-terminal, types a key script at it
// and prints what a person's terminal had to take: time to the first full
// screen, bytes written for each key, CPU time and wakeups while it waits
// for a key, and peak memory. The same figures for plain references typing
// the same characters (ncurses and S-Lang fields, dialog, whiptail) are
// printed beside it; a reference that is not built or installed is named so.
// The terminal answers as xterm does; varo is measured once more on one
// that answers nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Subject {
    std::string label;
    std::vector<std::string> argv;
    std::vector<std::string> keys;  // one entry a key
    std::string quit;
    // The terminal it runs on: xterm's answers, or a row that gives none.
    const varo::terminals::TerminalRow* terminal = &varo::terminals::kTerminalRows[0];
};

const varo::terminals::TerminalRow* Silent() {
    for (const auto& row : varo::terminals::kTerminalRows)
        if (std::string_view(row.label) == "xterm answering nothing") return &row;
    return nullptr;
}

struct Figures {
    double startup_ms = 0;
    std::size_t startup_bytes = 0;
    std::vector<std::size_t> key_bytes;
    std::vector<std::size_t> typed_bytes;  // keys that are a printable character
    long idle_ticks = 0;
    long idle_wakeups = 0;
    long peak_rss_kb = 0;
    bool ran = false;
};

long StatTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) {
            stime = std::stol(f);
            break;
        }
    }
    return utime + stime;
}

long StatusField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

Figures Measure(const Subject& s, int idle_seconds) {
    Figures f;
    if (access(s.argv[0].c_str(), X_OK) != 0) return f;
    varo::e2e::SessionOptions options;
    options.program = s.argv[0];
    options.args.assign(s.argv.begin() + 1, s.argv.end());
    options.terminal = s.terminal;
    const auto start = Clock::now();
    varo::e2e::PtySession session(options);
    // The first full screen: the first byte, then quiet for 200 ms.
    session.WaitFor([&session] { return session.OutputSize() > 0; }, 10000);
    session.ReadUntilQuiet(200, 10000);
    f.startup_bytes = session.OutputSize();
    f.startup_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() - 200;

    const pid_t pid = session.Pid();
    const long ticks = StatTicks(pid);
    const long wakeups = session.VoluntarySwitches();
    sleep(static_cast<unsigned>(idle_seconds));
    f.idle_ticks = StatTicks(pid) - ticks;
    f.idle_wakeups = session.VoluntarySwitches() - wakeups;

    for (const std::string& key : s.keys) {
        const std::size_t before = session.OutputSize();
        session.Send(key);
        session.ReadUntilQuiet(100, 5000);
        const std::size_t bytes = session.OutputSize() - before;
        f.key_bytes.push_back(bytes);
        if (key.size() == 1 && key[0] > ' ' && key[0] < 127) f.typed_bytes.push_back(bytes);
    }
    f.peak_rss_kb = StatusField(pid, "VmHWM");
    session.Send(s.quit);
    session.WaitExit(2000);
    f.ran = true;
    return f;
}

std::size_t Median(std::vector<std::size_t> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<std::string> Chars(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    std::string varo = "build/varo";
    std::string ref = "build/bench/varo_ref_field";
    std::string slang = "build/bench/varo_ref_slang_field";
    int idle = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--varo") varo = argv[i + 1];
        else if (opt == "--ref") ref = argv[i + 1];
        else if (opt == "--slang") slang = argv[i + 1];
        else if (opt == "--idle") idle = std::atoi(argv[i + 1]);
    }
    std::vector<std::string> run = {"\x1bOC", "\r"};
    for (const char* text : {"171.4875", "166.6875"}) {
        for (auto& k : Chars(text)) run.push_back(k);
        run.push_back("\r");
    }
    const std::vector<Subject> subjects = {
        {"varo (typical run)", {varo}, run, "\x1b"},
        {"varo, no answers", {varo}, run, "\x1b", Silent()},
        {"ncurses field, coloured", {ref}, Chars("171.4875"), "\r"},
        {"S-Lang field, coloured", {slang}, Chars("171.4875"), "\r"},
        {"dialog --inputbox", {"/usr/bin/dialog", "--inputbox", "Frequency", "10", "40"}, Chars("171.4875"), "\x1b\x1b"},
        {"whiptail --inputbox", {"/usr/bin/whiptail", "--inputbox", "Frequency", "10", "40"}, Chars("171.4875"), "\x1b"},
    };
    std::printf("80x25 pty, TERM=xterm-256color, LANG=C.UTF-8, idle %d s\n\n", idle);
    std::printf("%-26s %10s %9s %14s %14s %11s %12s %9s %8s\n", "program", "start ms", "start B", "typed B med/max",
                "keys B med/max", "keys B sum", "idle ticks", "wakeups", "RSS KiB");
    for (const Subject& s : subjects) {
        const Figures f = Measure(s, idle);
        if (!f.ran) {
            std::printf("%-26s not installed\n", s.label.c_str());
            continue;
        }
        const std::size_t typed_max = f.typed_bytes.empty() ? 0 : *std::max_element(f.typed_bytes.begin(), f.typed_bytes.end());
        const std::size_t keys_max = f.key_bytes.empty() ? 0 : *std::max_element(f.key_bytes.begin(), f.key_bytes.end());
        std::printf("%-26s %10.1f %9zu %8zu / %-5zu %8zu / %-5zu %11zu %12ld %9ld %8ld\n", s.label.c_str(), f.startup_ms,
                    f.startup_bytes, Median(f.typed_bytes), typed_max, Median(f.key_bytes), keys_max,
                    std::accumulate(f.key_bytes.begin(), f.key_bytes.end(), std::size_t{0}), f.idle_ticks,
                    f.idle_wakeups, f.peak_rss_kb);
        if (s.label.rfind("varo", 0) == 0) {
            std::printf("  bytes per key:");
            for (std::size_t b : f.key_bytes) std::printf(" %zu", b);
            std::printf("\n");
        }
    }
    return 0;
}
