// The program on a pseudo-terminal as a person meets it: keys, ways out,
// suspending, resizing, the cursor, bells and what each key costs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bios_keys.h"
#include "pty_session.h"
#include "terminal_keys.h"
#include "terminal_rows.h"

namespace varo::e2e {
namespace {

const std::string kTitle = "Varo/Helnix V4.0";

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The UTF-8 text of cells [column, column + count) of a row.
std::string Text(const PtySession& s, int row, int column, int count) {
    std::u32string text;
    for (int c = column; c < column + count; ++c) text += s.Cell(row, c).text;
    return Utf8(text);
}

bool AnyRowHas(const PtySession& s, int rows, const std::string& text) {
    for (int r = 1; r <= rows; ++r)
        if (s.RowText(r).find(text) != std::string::npos) return true;
    return false;
}

// What the program writes for each character typed, one at a time.
std::vector<std::size_t> BytesPerKey(PtySession& s, const std::string& typed) {
    std::vector<std::size_t> bytes;
    for (char ch : typed) {
        const std::size_t before = s.OutputSize();
        s.Send(std::string(1, ch));
        EXPECT_TRUE(s.Settle());
        bytes.push_back(s.OutputSize() - before);
    }
    return bytes;
}

using terminals::CursorChange;
using terminals::kTerminalRows;
using terminals::TerminalRow;
using Change = CursorChange;

const TerminalRow& RowLabelled(std::string_view label) {
    for (const TerminalRow& row : kTerminalRows)
        if (row.label == label) return row;
    throw std::invalid_argument("no terminal row " + std::string(label));
}

// The session's own terminal.
const TerminalRow& kXtermCursor = kTerminalRows[0];

// A session on the row's terminal, answering as it does.
SessionOptions OptionsFor(const TerminalRow& row) {
    SessionOptions options;
    options.terminal = &row;
    options.env["TERM"] = row.term;
    const std::string variable = row.variable;
    if (const std::size_t equals = variable.find('='); equals != std::string::npos)
        options.env[variable.substr(0, equals)] = variable.substr(equals + 1);
    return options;
}

constexpr const char* kBlinkingUnderline = "\x1b[3 q";
constexpr const char* kCursorQuestion = "\x1bP$q q\x1b\\";
constexpr const char* kSetCursorColour = "\x1b]12;rgb:";
constexpr const char* kBlinkModeOn = "\x1b[?12;25h";

// The code that gives the row's cursor its normal shape: the style at the
// end of what shows it.
std::string NormalCode(const TerminalRow& row) {
    const std::string show = row.show;
    return row.change == Change::kStyle ? show.substr(show.rfind("\x1b[")) : "";
}

// The codes by which the program changes the row's cursor.
std::vector<std::string> ChangeCodes(const TerminalRow& row) {
    if (row.change == Change::kStyle) return {row.block, NormalCode(row)};
    if (row.change == Change::kBlinkMode) return {kBlinkModeOn};
    return {};
}

// Where the last style code (DECSCUSR) begins, npos where there is none.
std::size_t LastStyle(const std::string& out) {
    for (std::size_t at = out.rfind(" q"); at != std::string::npos && at >= 3; at = out.rfind(" q", at - 1))
        if (out.compare(at - 3, 2, "\x1b[") == 0 && std::isdigit(static_cast<unsigned char>(out[at - 1])))
            return at - 3;
    return std::string::npos;
}

// The main screen up, and the cursor as the terminal's answers settle it.
bool StartedUp(PtySession& s) {
    if (!s.WaitForText(2, kTitle) || !s.WaitForText(22, "to select the model")) return false;
    const TerminalRow& row = s.Terminal();
    if (s.Term() != row.term) return true;  // another TERM than the terminal's: its own cursor
    const auto written = [&s](std::string_view code) { return s.Output().find(code) != std::string::npos; };
    // What shows its cursor as settled: the last code of it.
    const std::string_view show = row.show;
    const std::string_view settled = show.substr(std::min(show.size(), show.rfind("\x1b[")));
    const bool coloured = *row.colour_back != '\0' && !s.Env().contains("NO_COLOR");
    return s.WaitFor([&] { return written(settled); }) &&
           (!coloured || s.WaitFor([&] { return written(kSetCursorColour); }));
}

// What is asked: a terminal that did not say it answers them is asked no
// string, which it might show.
void ExpectOnlyQuestionsItTakes(const std::string& out, const TerminalRow& c) {
    if (c.asks_cursor) {
        EXPECT_NE(out.find(kCursorQuestion), std::string::npos) << c.label;
        return;
    }
    for (const char* string : {"\x1bP", "\x1b]"})
        EXPECT_EQ(out.find(string), std::string::npos) << c.label << " is asked " << string + 1;
}

// The cursor takes the text's colour only where the text under it stays
// readable, the palette asked first; the user's colour is given back after
// the last set, and none is set after it.
void ExpectCursorColourGivenBack(const std::string& out, const TerminalRow& c, std::size_t reset) {
    if (*c.colour_back == '\0') {
        for (const char* change : {"\x1b]12;", "\x1b]112", "\x1b]4;"})
            EXPECT_EQ(out.find(change), std::string::npos) << c.label << " writes " << change + 1;
        return;
    }
    const std::size_t asked = out.find("\x1b]4;0;?\a"), set = out.find(kSetCursorColour);
    ASSERT_NE(set, std::string::npos) << c.label;
    EXPECT_LT(asked, set) << c.label;
    const std::size_t back = reset + std::strlen(c.back);
    EXPECT_EQ(out.compare(back, std::strlen(c.colour_back), c.colour_back), 0) << c.label;
    EXPECT_EQ(out.find(kSetCursorColour, back + 1), std::string::npos) << c.label << ": a colour after the user's";
}

// Its shape or blinking is changed only after the terminal kept the user's,
// and given back, as the terminal answered it was, after the last change.
void ExpectUsersCursorGivenBack(const PtySession& s, const TerminalRow& c) {
    const std::string& out = s.Output();
    ExpectOnlyQuestionsItTakes(out, c);
    for (const char* change : {"\x1b[?12h", "\x1b[?12l"})
        EXPECT_EQ(out.find(change), std::string::npos) << c.label << " writes " << change + 1;
    if (c.change != Change::kStyle) {
        EXPECT_EQ(LastStyle(out), std::string::npos) << c.label;
    }
    if (c.change == Change::kNone) {
        EXPECT_EQ(out.find("\x1b[?12"), std::string::npos) << c.label;
    }
    const std::size_t reset = out.rfind(std::string(c.back) + c.colour_back);
    ASSERT_NE(reset, std::string::npos) << c.label;
    ExpectCursorColourGivenBack(out, c, reset);
    if (c.change == Change::kNone) return;
    std::size_t first = std::string::npos, last = std::string::npos;
    for (const std::string& code : ChangeCodes(c)) {
        first = std::min(first, out.find(code));
        const std::size_t at = reset == 0 ? std::string::npos : out.rfind(code, reset - 1);
        if (at != std::string::npos) last = last == std::string::npos ? at : std::max(last, at);
    }
    ASSERT_NE(last, std::string::npos) << c.label;
    if (*c.keep != '\0') {
        EXPECT_LT(out.find(c.keep), first) << c.label;
    }
    const std::size_t after = reset + std::strlen(c.back);
    EXPECT_EQ(out.find(" q", after), std::string::npos) << c.label << ": a style after the last";
    EXPECT_EQ(out.find(kBlinkModeOn, after), std::string::npos) << c.label << ": blinking after the last";
}

void ExpectRestored(const PtySession& s, const TerminalRow& cursor = kXtermCursor) {
    EXPECT_TRUE(SameBits(s.Modes(), PtySession::CookedModes()));
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_NE(s.Output().rfind(s.Cap("rmkx")), std::string::npos);  // keypad transmit mode off
    ExpectUsersCursorGivenBack(s, cursor);
}

void TypeTypicalRun(PtySession& s) {
    s.Type("<Right>");
    ASSERT_TRUE(s.WaitForText(5, "L330"));
    s.Type("<Enter>");
    ASSERT_TRUE(s.WaitForText(22, "transmit"));
    s.Type("171.4875<Enter>");
    ASSERT_TRUE(s.WaitForText(22, "receive"));
    s.Type("166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
}

// The first screen and the settings, whole: screen_size_test.cpp.

TEST(Screen, PastedTextIsTakenAsTyped) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Text(s, 22, 12, 17), "N9 N7 N5 N3 N2 N0");
}

TEST(WaysOut, EscAndYesLeavesABlankScreenAndTheTerminalAsBefore) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter><Esc>");
    ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
    EXPECT_FALSE(s.CursorVisible());
    s.Send("y");
    EXPECT_EQ(s.WaitExit(), 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(s.CursorRow(), 1);
    EXPECT_EQ(s.CursorColumn(), 1);
    ExpectRestored(s);
}

TEST(WaysOut, EscOnTheSettingsScreenEnds) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    TypeTypicalRun(s);
    s.Type("<Esc>");
    EXPECT_EQ(s.WaitExit(), 0);
    ExpectRestored(s);
}

struct WayOut {
    const char* name;
    int signal;         // sent to the job, or 0 to type keys
    const char* keys;
    int exit_code;
};

class WaysOutBySignal : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOutBySignal, RestoreTheTerminal) {
    const WayOut& w = GetParam();
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>12");
    ASSERT_TRUE(s.WaitForText(6, "12"));
    if (w.signal != 0) s.Signal(w.signal);
    else s.Send(w.keys);
    EXPECT_EQ(s.WaitExit(), w.exit_code);
    ExpectRestored(s);
    EXPECT_EQ(s.Output().find("Transmit", s.Output().rfind(s.Cap("rmcup"))), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(All, WaysOutBySignal,
                         ::testing::Values(WayOut{"CtrlC", 0, "\x03", 130}, WayOut{"CtrlBackslash", 0, "\x1c", 131},
                                           WayOut{"Term", SIGTERM, "", 143}, WayOut{"Hangup", SIGHUP, "", 129},
                                           WayOut{"Quit", SIGQUIT, "", 131}, WayOut{"Segv", SIGSEGV, "", 139},
                                           WayOut{"Abort", SIGABRT, "", 134}, WayOut{"Bus", SIGBUS, "", 135},
                                           WayOut{"User1", SIGUSR1, "", 138}, WayOut{"User2", SIGUSR2, "", 140},
                                           WayOut{"Alarm", SIGALRM, "", 142}, WayOut{"CpuLimit", SIGXCPU, "", 152},
                                           WayOut{"BadSystemCall", SIGSYS, "", 159}, WayOut{"Trap", SIGTRAP, "", 133},
                                           WayOut{"VirtualAlarm", SIGVTALRM, "", 154},
                                           WayOut{"Profiling", SIGPROF, "", 155}),
                         [](const auto& info) { return std::string(info.param.name); });

// The typical run typed, up to its settings screen, where the print key is.
bool OnTheSettingsScreen(PtySession& s) {
    if (!StartedUp(s)) return false;
    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    return s.WaitForText(19, "Transmit Settings");
}

// "At once": sooner than what the program would otherwise wait for (the
// 30 s time limit of a print that does not end, a child it left for 15 s),
// and generous enough for a busy machine.
constexpr auto kAtOnce = std::chrono::seconds(10);

// A process written to a file by the print command, once it is there.
pid_t PidFrom(const std::string& path) {
    for (int i = 0; i < kPatienceMs / 10; ++i) {
        const std::string text = ReadFile(path);
        if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
        usleep(10000);
    }
    return -1;
}

// Gone, or only a zombie waiting for its reaper.
bool GoneSoon(pid_t pid) {
    for (int i = 0; i < kPatienceMs / 10; ++i) {
        if (kill(pid, 0) != 0) return true;
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t paren = stat.rfind(')');
        if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z') return true;
        usleep(10000);
    }
    return false;
}

// A print command that never ends holds nothing: the row says it runs,
// keys are answered, Space goes back to the form at once, and every way
// out ends the program at once with the terminal restored, the command and
// what it started ended with it.
TEST(WaysOut, WhileAPrintRunsEndAtOnceWithIt) {
    struct Case {
        const char* name;
        int sig;  // 0: Ctrl-C typed; -1: the terminal closed
        int code;
    };
    for (const Case c : {Case{"Ctrl-C", 0, 130}, Case{"SIGTERM", SIGTERM, 143}, Case{"SIGHUP", SIGHUP, 129},
                         Case{"closed", -1, -1}}) {
        const std::string base = ::testing::TempDir() + "varo-print-" + std::to_string(getpid()) + "-";
        SessionOptions options;
        options.env["VARO_PRINT"] = "echo $$ > '" + base + "shell'; sleep 100 & echo $! > '" + base + "child'; exec yes";
        PtySession s(options);
        ASSERT_TRUE(OnTheSettingsScreen(s));
        s.Type("<C-p>");
        ASSERT_TRUE(s.WaitForText(17, "Printing: waiting for VARO_PRINT")) << c.name;
        const pid_t command = PidFrom(base + "shell"), child = PidFrom(base + "child");
        ASSERT_GT(command, 0);
        ASSERT_GT(child, 0);
        // A key the screen refuses, and a second print while one runs.
        s.Type("x<C-p>");
        ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == 2; })) << c.name << ": two bells";
        s.Type("<C-l>");
        ASSERT_TRUE(s.Settle());
        EXPECT_TRUE(s.WaitForText(17, "Printing: waiting for VARO_PRINT")) << c.name;
        const auto space = std::chrono::steady_clock::now();
        s.Type("<Space>");
        ASSERT_TRUE(s.WaitForText(22, "to select the model")) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - space, kAtOnce) << c.name;
        const auto before = std::chrono::steady_clock::now();
        if (c.sig == 0) s.Send("\x03");
        else if (c.sig > 0) s.Signal(c.sig);
        else s.CloseTerminal();
        const int code = s.WaitExit();
        EXPECT_LT(std::chrono::steady_clock::now() - before, kAtOnce) << c.name;
        if (c.code > 0) {
            EXPECT_EQ(code, c.code) << c.name;
            ExpectRestored(s);
        } else {
            EXPECT_NE(code, -1) << c.name;
        }
        EXPECT_TRUE(GoneSoon(command)) << c.name;
        EXPECT_TRUE(GoneSoon(child)) << c.name;
        std::remove((base + "shell").c_str());
        std::remove((base + "child").c_str());
    }
}

// A print that ends after the user went back to the form: the form's keys
// act meanwhile, and its outcome comes on the form's message line in the
// message colours, and goes at the next key as messages do.
TEST(WaysOut, APrintsLaterOutcomeIsShownOnTheForm) {
    const std::string fifo = ::testing::TempDir() + "varo-print-" + std::to_string(getpid()) + "-outcome";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SessionOptions options;
    // Ends when the test says what went wrong.
    options.env["VARO_PRINT"] = "cat > /dev/null; cat '" + fifo + "'; exit 1";
    PtySession s(options);
    ASSERT_TRUE(OnTheSettingsScreen(s));
    s.Type("<C-p>");
    ASSERT_TRUE(s.WaitForText(17, "Printing: waiting for VARO_PRINT"));
    s.Type("<Space>");
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    s.Type("<Enter>");
    ASSERT_TRUE(s.WaitForText(22, "Enter the transmit frequency"));
    {
        std::ofstream said(fifo);
        said << "paper jam in office 2\n";
    }
    ASSERT_TRUE(s.WaitForText(10, "Printing failed: paper jam in office 2")) << s.RowText(10);
    EXPECT_EQ(s.Cell(10, 40).fg, 15);
    EXPECT_EQ(s.CursorRow(), 6);  // still in the transmit field
    s.Type("1");
    EXPECT_TRUE(s.WaitFor([&] { return s.RowText(10).find("paper jam") == std::string::npos; }))
        << "the outcome still shown after a key: " << s.RowText(10);
    EXPECT_TRUE(s.WaitForText(6, "1"));
    s.Send("\x03");
    EXPECT_EQ(s.WaitExit(), 130);
    ExpectRestored(s);
    std::remove(fifo.c_str());
}

// A print command in other scripts is named on the answer row as the PC's
// code page has its characters: é, ü, ö as themselves, Cyrillic as '?'.
TEST(WaysOut, APrintCommandInOtherScriptsIsShownInTheScreensCharacters) {
    const std::string file = ::testing::TempDir() + "varo-" + std::to_string(getpid()) + "-\u041f\u043b\u0430\u043d Jos\u00e9 M\u00fcller.txt";
    SessionOptions options;
    options.env["VARO_PRINT"] = "cat > '" + file + "'";
    PtySession s(options);
    ASSERT_TRUE(OnTheSettingsScreen(s));
    s.Type("<C-p>");
    const std::string shown = "-???? Jos\u00e9 M\u00fcller.txt'";
    EXPECT_TRUE(s.WaitForText(17, shown)) << s.RowText(17);
    EXPECT_NE(ReadFile(file).find("171.4875"), std::string::npos);
    s.Send("\x03");
    EXPECT_EQ(s.WaitExit(), 130);
    std::remove(file.c_str());
}

// One that leaves something running in the background answers as soon as
// it has ended itself.
TEST(WaysOut, APrintThatLeavesAChildAnswersAtOnce) {
    SessionOptions options;
    // A child that lives past "at once".
    options.env["VARO_PRINT"] = "(sleep 15 &); true";
    PtySession s(options);
    ASSERT_TRUE(OnTheSettingsScreen(s));
    const auto printed = std::chrono::steady_clock::now();
    s.Type("<C-p>");
    ASSERT_TRUE(s.WaitForText(17, "Printed: sent to (sleep 15 &); true"));
    EXPECT_LT(std::chrono::steady_clock::now() - printed, kAtOnce);
    s.Type("<Space>");
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    s.Send("\x03");
    EXPECT_EQ(s.WaitExit(), 130);
    ExpectRestored(s);
}

TEST(WaysOut, TerminalGoingAwayEndsAtOnce) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.CloseTerminal();
    const int code = s.WaitExit();
    EXPECT_NE(code, -1);
    EXPECT_NE(code, 0);
}

TEST(WaysOut, NotATerminalOrNoUsableTerm) {
    struct Case { const char* name; std::map<std::string, std::string> env; bool stdin_file; const char* says; };
    const Case cases[] = {
        {"stdin", {{"TERM", "xterm-256color"}}, true, "must be a terminal"},
        {"unset", {}, false, "TERM is not set"},
        {"empty", {{"TERM", ""}}, false, "TERM is not set"},
        {"unknown", {{"TERM", "no-such-terminal"}}, false, "TERM=no-such-terminal"},
        {"dumb", {{"TERM", "dumb"}}, false, "TERM=dumb cannot place the cursor"},
    };
    for (const Case& k : cases) {
        SessionOptions options;
        options.env = k.env;
        options.stdin_not_a_tty = k.stdin_file;
        PtySession s(options);
        EXPECT_EQ(s.WaitExit(), 2) << k.name;
        EXPECT_NE(s.Output().find(k.says), std::string::npos) << k.name << ": " << s.Output();
        EXPECT_EQ(s.Output().find("\x1b["), std::string::npos) << k.name;
    }
}

TEST(WaysOut, UnknownArgumentGetsUsage) {
    SessionOptions options;
    options.args = {"--frobnicate"};
    PtySession s(options);
    EXPECT_EQ(s.WaitExit(), 2);
    EXPECT_NE(s.Output().find("varo: unknown option '--frobnicate'; try 'varo --help'"), std::string::npos);
}

// A plan written to the terminal goes without the byte-order mark its
// input began with (a blank cell, or "ï»¿" outside UTF-8); a file keeps it.
TEST(WaysOut, APlanOnTheTerminalHasNoByteOrderMark) {
    const std::string plan = ::testing::TempDir() + "varo-marked-plan-" + std::to_string(getpid()) + ".csv";
    FILE* file = std::fopen(plan.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("\xEF\xBB\xBFmodel,tx,rx\nL330,171.4875,166.6875\n", file);
    std::fclose(file);
    SessionOptions options;
    options.args = {"--plan", plan};
    PtySession s(options);
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_TRUE(s.Output().starts_with("model,tx,rx,tx_links")) << s.Output();
    std::remove(plan.c_str());
}

TEST(Size, SmallTerminalWaitsAndIgnoresKeysThenShowsTheScreen) {
    SessionOptions options;
    options.rows = 20;
    options.columns = 70;
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([&] { return AnyRowHas(s, 20, "80 x 24"); }));
    EXPECT_NE(s.RowText(10).find("This one is 70 x 20"), std::string::npos);
    EXPECT_NE(s.RowText(11).find("Ctrl-C leaves varo."), std::string::npos);
    s.Type("<Right><Enter>");
    ASSERT_TRUE(s.Settle());
    s.Resize(25, 80);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Text(s, 5, 40, 4), "L310");  // the keys typed while too small did nothing
    EXPECT_EQ(s.CursorColumn(), 58);
    s.Resize(23, 80);
    ASSERT_TRUE(s.WaitForText(12, "This one is 80 x 23"));
    s.Type("<C-c>");
    EXPECT_EQ(s.WaitExit(), 130);
    ExpectRestored(s);
}

// The screen's cell (row, column) on a terminal that shows it centred.
struct Centred {
    int top = 0, left = 0;
    std::string Text(const PtySession& s, int row, int column, int count) const {
        return varo::e2e::Text(s, top + row, left + column, count);
    }
};

TEST(Size, ResizeRedrawsFromTheCellsCentredAndKeepsTheField) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>17");
    ASSERT_TRUE(s.WaitForText(6, "17"));
    s.Resize(30, 100);
    const Centred at{2, 10};
    ASSERT_TRUE(s.WaitFor([&] { return at.Text(s, 2, 33, 16) == kTitle; }));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(at.Text(s, 6, 40, 2), "17");
    EXPECT_EQ(at.Text(s, 1, 1, 1), "╔");
    EXPECT_EQ(at.Text(s, 25, 80, 1), "╝");
    EXPECT_EQ(s.RowText(1), std::string(100, ' '));
    EXPECT_EQ(s.RowText(30), std::string(100, ' '));
    // The rest is the program's black, not the terminal's own paper.
    for (const auto& [row, column] : {std::pair{1, 1}, {15, 5}, {15, 95}, {30, 100}})
        EXPECT_EQ(s.Cell(row, column).bg, 0) << row << "," << column;
    EXPECT_EQ(s.CursorRow(), 2 + 6);
    EXPECT_EQ(s.CursorColumn(), 10 + 42);
    s.Send("5");
    ASSERT_TRUE(s.WaitFor([&] { return at.Text(s, 6, 40, 3) == "175"; }));
    s.Resize(25, 80);  // the old picture may stand a moment: wait for the new one
    EXPECT_TRUE(s.WaitFor([&] { return Text(s, 6, 40, 3) == "175" && s.CursorColumn() == 43; }));
}

TEST(Size, StartedOnALargerTerminalTheScreenIsCentredAndTypingStaysCheap) {
    SessionOptions options;
    options.env["TERM"] = "screen-256color";  // no back-colour erase: the margins are painted
    options.rows = 31;
    options.columns = 120;
    PtySession s(options);
    const Centred at{3, 20};
    ASSERT_TRUE(s.WaitFor([&] { return at.Text(s, 22, 7, 60).find("to select the model") != std::string::npos; }));
    EXPECT_EQ(at.Text(s, 2, 33, 16), kTitle);
    EXPECT_EQ(s.Cell(31, 120).bg, 0);
    EXPECT_EQ(s.Cell(10, 1).bg, 0);
    s.Type("<Enter>");
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 3 + 6; }));
    ASSERT_TRUE(s.Settle());
    const std::vector<std::size_t> bytes = BytesPerKey(s, "1714");
    for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 1u) << i;
    EXPECT_EQ(at.Text(s, 6, 40, 4), "1714");
    EXPECT_EQ(s.CursorColumn(), 20 + 44);
}

// Another program wrote over the screen; Ctrl-L draws all of it again.
TEST(Screen, CtrlLRedrawsEverythingFromTheCells) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>17");
    ASSERT_TRUE(s.WaitForText(6, "17"));
    ASSERT_TRUE(s.Settle());
    {
        const std::string tty = "/proc/" + std::to_string(s.Pid()) + "/fd/1";
        const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(fd, 0);
        const std::string scribble = "\x1b[2;30Hwall: system going down\x1b[24;1Hscribble";
        ASSERT_EQ(write(fd, scribble.data(), scribble.size()), static_cast<ssize_t>(scribble.size()));
        close(fd);
    }
    ASSERT_TRUE(s.WaitForText(2, "wall: system going down"));
    s.Type("<C-l>");
    ASSERT_TRUE(s.WaitForText(2, kTitle));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.RowText(24).find("scribble"), std::string::npos);
    EXPECT_EQ(Text(s, 6, 40, 2), "17");
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 42);
    s.Send("5");  // the form never saw Ctrl-L: no refusal, the field goes on
    ASSERT_TRUE(s.WaitForText(6, "175"));
    EXPECT_EQ(s.RowText(10).find("Invalid"), std::string::npos);
}

TEST(Suspend, CtrlZRestoresTheTerminalAndFgBringsTheFieldBack) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>17");
    ASSERT_TRUE(s.WaitForText(6, "17"));
    s.Type("<C-z>");
    ASSERT_TRUE(s.WaitFor([&] { return s.ProcessState() == 'T'; }));
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(SameBits(s.Modes(), PtySession::CookedModes()));
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    // The user's cursor back, the cursor on a blank bottom row, then the
    // keypad and the screen.
    EXPECT_TRUE(s.Output().ends_with(std::string(kXtermCursor.back) + kXtermCursor.colour_back + "\x1b[?25h" +
                                     s.Cap("cup", 24, 0) + s.Cap("el") + s.Cap("rmkx") + s.Cap("rmcup")));
    ExpectUsersCursorGivenBack(s, kXtermCursor);
    const std::size_t stopped = s.OutputSize();
    s.Signal(SIGCONT);
    ASSERT_TRUE(s.WaitFor([&] { return s.AltScreen() && s.RowText(2).find(kTitle) != std::string::npos; }));
    ASSERT_TRUE(s.Settle());
    // Asked again and set again, as at the start.
    EXPECT_LT(s.Output().find(kCursorQuestion, stopped), s.Output().find(kBlinkingUnderline, stopped));
    EXPECT_NE(s.Output().find(kSetCursorColour, stopped), std::string::npos);
    EXPECT_EQ(Text(s, 6, 39, 10), " 17       ");
    EXPECT_EQ(s.Cell(6, 40).bg, 7);
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 42);
    s.Send("5");
    ASSERT_TRUE(s.WaitForText(6, "175"));
}

// On a terminal that keeps one screen (screen, whose alternate screen is
// off by default) every way out leaves the cursor at the start of a blank
// bottom row, where the shell's prompt or its "Stopped" goes, not inside
// the form.
TEST(WaysOut, WithoutAnAlternateScreenTheShellGoesOnBelowTheForm) {
    constexpr int kStopped = -1;
    const WayOut ways[] = {{"Ctrl-C", 0, "\x03", 130},      {"Ctrl-\\", 0, "\x1c", 131},
                           {"SIGTERM", SIGTERM, "", 143},   {"SIGHUP", SIGHUP, "", 129},
                           {"Ctrl-Z", 0, "\x1a", kStopped}};
    for (const WayOut& way : ways) {
        SessionOptions options = OptionsFor(RowLabelled("screen"));
        options.alternate_screen = false;
        PtySession s(options);
        ASSERT_TRUE(StartedUp(s));
        s.Type("<Right><Enter>12");
        ASSERT_TRUE(s.WaitForText(6, "12"));
        if (way.signal != 0) s.Signal(way.signal);
        else s.Send(way.keys);
        if (way.exit_code == kStopped) {
            ASSERT_TRUE(s.WaitFor([&] { return s.ProcessState() == 'T'; })) << way.name;
        } else {
            EXPECT_EQ(s.WaitExit(), way.exit_code) << way.name;
        }
        ASSERT_TRUE(s.Settle()) << way.name;
        EXPECT_EQ(Text(s, 6, 19, 19), "Transmit Frequency:") << way.name << ": the form stays above";
        EXPECT_EQ(s.CursorRow(), 25) << way.name;
        EXPECT_EQ(s.CursorColumn(), 1) << way.name;
        EXPECT_EQ(s.RowText(25), std::string(80, ' ')) << way.name;
    }
}

// The first screen waits for no answer, and keys work before any comes. A
// way out waits for the answers to what was asked, so that none reaches
// the shell, but no longer than answers are waited for (half a second);
// a terminal that never answered has had nothing of its cursor changed.
TEST(WaysOut, AWayOutWaitsForTheAnswersNoLongerThanTheirTime) {
    using Clock = std::chrono::steady_clock;
    SessionOptions options;
    options.hold_answers = true;
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([&] { return s.Asked(); }));
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    s.Type("<Right>");
    ASSERT_TRUE(s.WaitForText(5, "L330"));
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
    s.Send("y");
    EXPECT_EQ(s.WaitExit(10000), 0);
    const auto waited = Clock::now() - asked;
    EXPECT_GE(waited, std::chrono::milliseconds(450)) << "left before the answers' time was up";
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    EXPECT_EQ(LastStyle(s.Output()), std::string::npos);
    EXPECT_EQ(s.Output().find("\x1b]12;"), std::string::npos);
}

TEST(Suspend, AStopFromOutsideThenContinueTakesTheKeysRawAgain) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>17");
    ASSERT_TRUE(s.WaitForText(6, "17"));
    s.Signal(SIGSTOP);
    ASSERT_TRUE(s.WaitFor([&] { return s.ProcessState() == 'T'; }));
    // What bash does when it takes the terminal back from a stopped job.
    s.SetModes(PtySession::CookedModes());
    s.Signal(SIGCONT);
    ASSERT_TRUE(s.WaitFor([&] { return !SameBits(s.Modes(), PtySession::CookedModes()); }));
    s.Send("5");
    ASSERT_TRUE(s.WaitForText(6, "175"));
    EXPECT_EQ(s.RowText(6).find("175"), s.RowText(6).find("17"));
}

TEST(Rendering, MonochromeWhenNoColorIsSet) {
    SessionOptions options;
    options.env["NO_COLOR"] = "1";
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.Cell(5, 40).reverse);
    EXPECT_EQ(s.Cell(5, 40).bg, -1);
    EXPECT_TRUE(s.Cell(22, 10).bold);
    EXPECT_FALSE(s.Cell(1, 1).bold);
    EXPECT_FALSE(s.Cell(6, 20).reverse);
    EXPECT_EQ(s.Cell(1, 1).fg, -1);
    s.Send("7");  // a refused key: the hint is bold too
    ASSERT_TRUE(s.WaitForText(10, "to select and [RETURN]"));
    EXPECT_TRUE(s.Cell(10, 30).bold);
}

TEST(Rendering, MonochromeOnATerminalWithoutColours) {
    SessionOptions options;
    options.env["TERM"] = "vt100";
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.Cell(5, 40).reverse);
    EXPECT_TRUE(s.Cell(22, 10).bold);
}

TEST(Rendering, EightColoursGiveBrightAsBold) {
    SessionOptions options;
    options.env["TERM"] = "linux";
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Cell(22, 10).fg, 3);  // yellow: brown made bold
    EXPECT_TRUE(s.Cell(22, 10).bold);
    EXPECT_EQ(s.Cell(1, 1).fg, 3);    // brown
    EXPECT_FALSE(s.Cell(1, 1).bold);
    EXPECT_EQ(s.Cell(5, 40).bg, 7);
}

class CursorOnEveryCell : public ::testing::TestWithParam<TerminalRow> {};

// The terminal's own cursor on the model field's last column and on the
// first, a middle, the last and the after-the-last cell of a frequency
// field, in both modes: there, shown, blinking and shaped where the
// terminal can be given the user's back (underline to overwrite, block to
// insert), and left as the user has it elsewhere; after Esc y the user's.
TEST_P(CursorOnEveryCell, ShownInBothModesAndGivenBack) {
    const TerminalRow& control = GetParam();
    struct Step {
        const char* name;
        const char* keys;
        int row, column;
    };
    const Step steps[] = {
        {"model's last column", "<Right>", 5, 60},  // L330's text fills the model field
        {"first", "<Enter>", 6, 40},
        {"middle", "171.4<Left><Left>", 6, 43},
        {"after the last", "<Right><Right>875", 6, 48},
        {"last", "<Left>", 6, 47},
    };
    for (const bool insert : {false, true}) {
        SessionOptions options = OptionsFor(control);
        options.users_settings = "\x1b[?12l";
        PtySession s(options);
        ASSERT_TRUE(StartedUp(s));
        for (const Step& step : steps) {
            s.Type(std::string(step.keys) + (insert && step.keys == steps[0].keys ? "<Ins>" : ""));
            ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == step.row && s.CursorColumn() == step.column; }))
                << control.label << ", " << step.name << (insert ? ", insert" : "");
            ASSERT_TRUE(s.Settle());
            EXPECT_TRUE(s.CursorVisible()) << control.label << ", " << step.name;
            // The user's steady cursor blinks where it can be given back:
            // by a blinking style, or a steady one where the terminal's
            // setting makes it blink.
            const std::string code = insert ? std::string(control.block) : NormalCode(control);
            const bool blinking_code = code == "\x1b[1 q" || code == "\x1b[3 q";
            EXPECT_EQ(s.CursorBlinks(), control.change == Change::kBlinkMode || blinking_code)
                << control.label << ", " << step.name;
            if (control.change == Change::kStyle) {
                EXPECT_EQ(s.CursorShape(), insert ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE)
                    << control.label << ", " << step.name;
                EXPECT_EQ(s.Output().substr(LastStyle(s.Output()), code.size()), code)
                    << control.label << ", " << step.name;
            }
        }
        EXPECT_EQ(Text(s, 6, 40, 8), "171.4875");
        s.Type("<Esc>");
        ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
        s.Send("y");
        EXPECT_EQ(s.WaitExit(), 0);
        ExpectRestored(s, control);
    }
}

// A test's name made of any text: what is not a letter or digit becomes _.
std::string ParamName(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

std::string TermTestName(const ::testing::TestParamInfo<TerminalRow>& info) { return ParamName(info.param.label); }

SessionOptions UnderTerm(const std::string& term) {
    SessionOptions options;
    options.env["TERM"] = term;
    return options;
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorOnEveryCell, ::testing::ValuesIn(kTerminalRows), TermTestName);

class CursorOnEveryWayOut : public ::testing::TestWithParam<TerminalRow> {};

// Ended in insert mode, its block showing, by a key or a signal: the
// user's cursor is given back all the same.
TEST_P(CursorOnEveryWayOut, GivesTheUsersCursorBack) {
    const TerminalRow& control = GetParam();
    const WayOut ways[] = {{"Ctrl-C", 0, "\x03", 130}, {"Ctrl-\\", 0, "\x1c", 131},
                           {"SIGTERM", SIGTERM, "", 143}, {"SIGHUP", SIGHUP, "", 129}};
    for (const WayOut& way : ways) {
        PtySession s(OptionsFor(control));
        ASSERT_TRUE(StartedUp(s));
        s.Type("<Right><Enter><Ins>12");
        ASSERT_TRUE(s.WaitForText(6, "12"));
        ASSERT_TRUE(s.Settle());
        if (way.signal != 0) s.Signal(way.signal);
        else s.Send(way.keys);
        EXPECT_EQ(s.WaitExit(), way.exit_code) << control.label << ", " << way.name;
        ExpectRestored(s, control);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorOnEveryWayOut, ::testing::ValuesIn(kTerminalRows), TermTestName);

// What the program writes up to the insert block on the first field, with
// these variables added to the session's environment.
std::string OutputUpToTheInsertBlock(const std::map<std::string, std::string>& env) {
    SessionOptions options;
    for (const auto& [name, value] : env) options.env[name] = value;
    PtySession s(options);
    EXPECT_TRUE(StartedUp(s));
    // xterm's answers in: the cursor coloured.
    EXPECT_TRUE(s.WaitFor([&] { return s.Output().find(kSetCursorColour) != std::string::npos; }));
    s.Type("<Right><Ins>");
    EXPECT_TRUE(s.WaitFor([&] { return s.CursorShape() == VTERM_PROP_CURSORSHAPE_BLOCK; }));
    EXPECT_TRUE(s.Settle());
    return s.Output();
}

// A terminal is told by its TERM, not by variables that a program inherits
// from whatever terminal its environment came from (xterm, tmux or ssh
// started in another one): they change nothing of what is written. xterm
// names itself xterm; VTE's variable counts only beside VTE's own TERM.
TEST(Rendering, InheritedTerminalVariablesChangeNothing) {
    EXPECT_EQ(OutputUpToTheInsertBlock({{"TERM", "xterm"}, {"VTE_VERSION", "7006"}, {"KONSOLE_VERSION", "220401"},
                                        {"KITTY_WINDOW_ID", "1"}, {"TMUX", "/tmp/tmux-0/default,1,0"},
                                        {"STY", "1.pts-0.host"}, {"COLORTERM", "truecolor"}, {"TERM_PROGRAM", "tmux"}}),
              OutputUpToTheInsertBlock({{"TERM", "xterm"}}));
}

class CursorOnTerminal : public ::testing::TestWithParam<const char*> {};

// The block cursor of insert mode after the screen hid the cursor (the
// abort question, the settings screen): shown again on every terminal.
TEST_P(CursorOnTerminal, InsertModeBlockIsVisibleAfterTheCursorWasHidden) {
    SessionOptions options;
    options.env["TERM"] = GetParam();
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Right><Enter><Ins>17");
    ASSERT_TRUE(s.WaitForText(6, "17"));
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
    s.Send("n");
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorVisible() && s.CursorRow() == 6; }));
    EXPECT_EQ(s.CursorColumn(), 42);
    s.Type("1.4875<Down>");  // still in insert mode in the next field
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 7; }));
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.CursorVisible());
    s.Type("166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
    EXPECT_FALSE(s.CursorVisible());
    s.Send(" ");
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorVisible(); }));
    EXPECT_EQ(s.CursorRow(), 5);
    EXPECT_EQ(s.CursorColumn(), 60);
    if (std::string(GetParam()).starts_with("xterm")) {
        EXPECT_EQ(s.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    }
}

INSTANTIATE_TEST_SUITE_P(Terminals, CursorOnTerminal,
                         ::testing::Values("screen", "screen-256color", "xterm-256color"), [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(Rendering, LineDrawingWhereTheLocaleIsNotUtf8) {
    SessionOptions options;
    options.env["LANG"] = "C";
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.RowText(1), "┌" + Repeat("─", 78) + "┐");
    EXPECT_EQ(Text(s, 2, 1, 1), "│");
    EXPECT_EQ(Text(s, 3, 1, 1), "├");
    EXPECT_EQ(Text(s, 25, 80, 1), "┘");
    EXPECT_NE(s.RowText(22).find("Use [<] and [>] to select the model"), std::string::npos);
    EXPECT_EQ(Text(s, 5, 40, 4), "L310");
    TypeTypicalRun(s);
    EXPECT_EQ(Text(s, 20, 40, 1), "┼");
    EXPECT_EQ(Text(s, 22, 12, 17), "N9 N7 N5 N3 N2 N0");
}

struct TerminalKeys {
    friend void PrintTo(const TerminalKeys& k, std::ostream* os) { *os << k.term << " " << k.held; }
    std::string term;
    std::string held;  // what is held with the grey keys: nothing, or Shift
    std::string right, left, up, down, home, end, insert, del, page_down;
    std::string f1;
    std::string ctrl_home;
};

// The grey keys as the terminal sends them held with Shift, which are the
// keys themselves as on the PC, beside F1 and Ctrl-Shift-Home (Ctrl-Home).
TerminalKeys Shifted(const std::string& term, terminals::KeyForm form, const std::string& f1) {
    const auto sent = [form](const char* key, Modifiers held) {
        return terminals::SentFor(form, key, held).value().bytes;
    };
    constexpr Modifiers kShift{.shift = true};
    return {term,
            "Shift",
            sent("Right", kShift),
            sent("Left", kShift),
            sent("Up", kShift),
            sent("Down", kShift),
            sent("Home", kShift),
            sent("End", kShift),
            sent("Ins", kShift),
            sent("Del", kShift),
            sent("PgDn", kShift),
            f1,
            sent("Home", {.shift = true, .ctrl = true})};
}

class Keys : public ::testing::TestWithParam<TerminalKeys> {};

TEST_P(Keys, EditingKeysOfTheTerminal) {
    const TerminalKeys& k = GetParam();
    PtySession s(UnderTerm(k.term));
    ASSERT_TRUE(StartedUp(s));
    s.Send(k.right);
    ASSERT_TRUE(s.WaitForText(5, "L330"));
    s.Type("<Enter>12");
    ASSERT_TRUE(s.WaitForText(6, "12"));
    s.Send(k.home);
    s.Send("9");  // overwrite from the start
    ASSERT_TRUE(s.WaitForText(6, "92"));
    s.Send(k.end);
    s.Send("4");
    ASSERT_TRUE(s.WaitForText(6, "924"));
    s.Send(k.left);
    s.Send("5");
    ASSERT_TRUE(s.WaitForText(6, "925"));
    s.Send(k.home);
    s.Send(k.del);
    ASSERT_TRUE(s.WaitForText(6, " 25 "));
    s.Send(k.insert);
    s.Send("1");
    ASSERT_TRUE(s.WaitForText(6, "125"));
    ASSERT_TRUE(s.Settle());
    const int bells = s.Bells();
    s.Send(k.ctrl_home);
    ASSERT_TRUE(s.WaitForText(10, "Invalid character"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + 1);
    EXPECT_EQ(Text(s, 6, 40, 8), "125     ");
    s.Send(k.page_down);
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 5; }));
    s.Send(k.down);
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 6; })) << "Down to the transmit field";
    s.Send(k.up);
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorRow() == 5; })) << "Up to the model";
    s.Type("<Enter><C-y><Enter>");  // the transmit field cleared, then the receive field
    ASSERT_TRUE(s.WaitForText(22, "receive"));
    s.Send(k.f1);  // types its frequency and Enter: the settings follow
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    EXPECT_EQ(Text(s, 7, 40, 8), "171.4875");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Keys,
    ::testing::Values(
        TerminalKeys{"xterm-256color", "", "\x1bOC", "\x1bOD", "\x1bOA", "\x1bOB", "\x1bOH", "\x1bOF", "\x1b[2~",
                     "\x1b[3~", "\x1b[6~", "\x1bOP", "\x1b[1;5H"},
        TerminalKeys{"xterm-256color", "", "\x1b[C", "\x1b[D", "\x1b[A", "\x1b[B", "\x1b[H", "\x1b[F", "\x1b[2~",
                     "\x1b[3~", "\x1b[6~", "\x1b[11~", "\x1b[1;5H"},
        TerminalKeys{"screen-256color", "", "\x1bOC", "\x1bOD", "\x1bOA", "\x1bOB", "\x1b[1~", "\x1b[4~", "\x1b[2~",
                     "\x1b[3~", "\x1b[6~", "\x1bOP", "\x1b[1;5H"},
        TerminalKeys{"tmux-256color", "", "\x1bOC", "\x1bOD", "\x1bOA", "\x1bOB", "\x1b[1~", "\x1b[4~", "\x1b[2~",
                     "\x1b[3~", "\x1b[6~", "\x1bOP", "\x1b[1;5H"},
        TerminalKeys{"linux", "", "\x1b[C", "\x1b[D", "\x1b[A", "\x1b[B", "\x1b[1~", "\x1b[4~", "\x1b[2~", "\x1b[3~",
                     "\x1b[6~", "\x1b[[A", "\x1b[1;5H"},
        TerminalKeys{"rxvt", "", "\x1b[C", "\x1b[D", "\x1b[A", "\x1b[B", "\x1b[7~", "\x1b[8~", "\x1b[2~", "\x1b[3~",
                     "\x1b[6~", "\x1b[11~", "\x1b[7^"},
        Shifted("xterm-256color", terminals::KeyForm::kXterm, "\x1bOP"),
        Shifted("tmux-256color", terminals::KeyForm::kXterm, "\x1bOP"),
        Shifted("rxvt-unicode-256color", terminals::KeyForm::kRxvt, "\x1b[11~"),
        Shifted("screen-256color", terminals::KeyForm::kRxvt, "\x1bOP")),
    [](const auto& info) {
        return ParamName(info.param.term + (info.param.held.empty() ? "" : "_" + info.param.held) + "_" +
                         std::to_string(info.index));
    });

struct HeldKeysOf {
    friend void PrintTo(const HeldKeysOf& t, std::ostream* os) { *os << t.term; }
    const char* term;
    terminals::KeyForm form;
};

class ModifiedKeys : public ::testing::TestWithParam<HeldKeysOf> {};

// Every key the form reads, held with every mix of Shift, Ctrl and Alt that
// the terminal sends bytes of its own for, is refused in the transmit field
// with one tone, as the PC refused it: the field and its cursor stay as
// they were and a digit typed right after it goes where it would have gone.
// Held with Shift alone the grey keys are the keys themselves and Tab is
// the form's Shift-Tab (the Keys tests). urxvt's Alt-Left used to ask to
// end; its Shift-Ins held back the digit.
TEST_P(ModifiedKeys, RefusedWhereThePcRefusedThem) {
    const HeldKeysOf& t = GetParam();
    PtySession s(UnderTerm(t.term));
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Right><Enter>171");
    ASSERT_TRUE(s.WaitForText(6, "171 "));
    ASSERT_TRUE(s.Settle());
    const int bells = s.Bells();
    int refused = 0;
    for (const bios::Key& key : bios::kKeys) {
        for (const bios::Mix& mix : bios::kMixes) {
            const bool is_the_key =
                mix.held == Modifiers{} || (mix.held == Modifiers{.shift = true} &&
                                            (key.shift == key.pc || key.shift == PcKeyCode(PcKeyId::kShiftTab)));
            const std::optional<terminals::Sent> sent = terminals::SentFor(t.form, key.name, mix.held);
            if (is_the_key || !sent) continue;
            const std::string what = std::string(mix.name) + key.name;
            s.Send(sent->bytes + "9");
            ASSERT_TRUE(s.WaitFor([&] { return s.Bells() > bells + refused && Text(s, 6, 40, 8) == "1719    "; }))
                << what << " was not refused as one key: row 6 '" << Text(s, 6, 40, 8) << "', row 10 '"
                << s.RowText(10) << "', " << s.Bells() - bells - refused << " bells";
            s.Type("<BS>");
            ASSERT_TRUE(s.WaitForText(6, "171     ")) << "Backspace after " << what;
            ++refused;
        }
    }
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() >= bells + refused; }));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + refused) << "a tone for each refused key";
    EXPECT_GE(refused, t.form == terminals::KeyForm::kLinux ? 16 : 130);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ModifiedKeys,
                         ::testing::Values(HeldKeysOf{"xterm-256color", terminals::KeyForm::kXterm},
                                           HeldKeysOf{"tmux-256color", terminals::KeyForm::kXterm},
                                           HeldKeysOf{"rxvt-unicode-256color", terminals::KeyForm::kRxvt},
                                           HeldKeysOf{"linux", terminals::KeyForm::kLinux}),
                         [](const auto& info) { return ParamName(info.param.term); });

// Each refused key rings once; a bell may wait its tick after the last.
TEST(Keys, UnknownSequenceIsOneRefusedKeyAndLoneEscIsEsc) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>12");
    ASSERT_TRUE(s.WaitForText(6, "12"));
    ASSERT_TRUE(s.Settle());
    const int bells = s.Bells();
    s.Send("\x1b[99~");
    ASSERT_TRUE(s.WaitForText(10, "Invalid character"));
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == bells + 1; })) << "a bell";
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + 1);
    EXPECT_EQ(Text(s, 6, 40, 8), "12      ");
    s.Type("<S-F1>");  // a code of its own that no field takes, not F1's preset
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == bells + 2; })) << "a second bell";
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + 2);
    EXPECT_EQ(Text(s, 6, 40, 8), "12      ");
    // A lone Esc needs no key after it.
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
    // The question refuses Shift-F2 as one key, not its preset's characters.
    s.Type("<S-F2>");
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == bells + 3; })) << "a third bell";
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + 3);
    EXPECT_NE(s.RowText(10).find("abort (Y/N)?"), std::string::npos);
    s.Send("n");
    s.Send("3");
    ASSERT_TRUE(s.WaitForText(6, "123"));
}

// A lone Esc is taken once ESCDELAY has passed with nothing after it, and
// not before: the bytes of a key that starts with Esc may come that late.
TEST(Keys, ALoneEscWaitsForEscDelay) {
    SessionOptions options;
    options.env["ESCDELAY"] = "1500";
    PtySession s(options);
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    const auto sent = std::chrono::steady_clock::now();
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(10, "[Esc] Pressed abort (Y/N)?"));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(1500));
}

// Alt-x arrives as Esc x in one write: a key nothing accepts, not Esc.
TEST(Keys, AltWithALetterIsRefusedAndDoesNotAskToEnd) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    int bells = s.Bells();
    s.Send("\x1bx");
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == bells + 1; })) << "a bell";
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells + 1);
    EXPECT_EQ(s.RowText(10).find("abort"), std::string::npos);
    EXPECT_EQ(Text(s, 5, 40, 4), "L310");
    s.Type("<Enter>");
    ASSERT_TRUE(s.WaitForText(22, "transmit"));
    s.Send("17\x1b" "5");
    ASSERT_TRUE(s.WaitForText(10, "Invalid character"));
    EXPECT_EQ(Text(s, 6, 40, 8), "17      ");
    s.Send("4");
    ASSERT_TRUE(s.WaitForText(6, "174"));
}

// A VT52 sends Esc A for Up and Esc P for F1; its terminfo entry says so.
TEST(Keys, SequencesOfAnyShapeFromTerminfo) {
    SessionOptions options;
    options.env["TERM"] = "vt52";
    PtySession s(options);
    ASSERT_TRUE(s.WaitFor([&] { return s.Output().find("to select the model") != std::string::npos; }));
    ASSERT_TRUE(s.Settle());
    // Right to the model whose band has F1's frequency, F1 in the transmit
    // field, Up to it again, Down, F1 in the receive field: the settings.
    s.Send("\x1b" "C\r\x1bP\x1b" "A\x1b" "B\x1bP");
    ASSERT_TRUE(s.WaitFor([&] { return s.Output().find("Transmit Settings") != std::string::npos; }));
    EXPECT_EQ(s.Output().find("abort"), std::string::npos);
    s.Type("<Esc>");  // a lone Esc is still Esc: it ends from the settings
    EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Keys, ShiftTabAndBackspaceAs127Or8) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Enter>123<BS>");
    ASSERT_TRUE(s.WaitForText(6, " 12  "));
    s.Type("<C-h>");
    ASSERT_TRUE(s.WaitForText(6, " 1   "));
    ASSERT_TRUE(s.Settle());
    const int bells = s.Bells();
    s.Type("<S-Tab>");  // found, changes nothing, no beep
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(s.Bells(), bells);
    EXPECT_EQ(s.CursorRow(), 6);
}

// Where the program wrote these characters, after `from` in its output: a
// run of cells the change of screen rewrites whole.
std::size_t WrittenAt(const PtySession& s, std::size_t from, const std::string& text) {
    return s.Output().find(text, from);
}

// The bells ring a tick apart; a key typed after them is answered before
// they are done, as the program writes it (however late it is read).
TEST(Bell, BurstOfBeepsDoesNotStallInput) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    const std::size_t from = s.OutputSize();
    s.Send(std::string(10, '7'));
    s.Type("<Right>");
    ASSERT_TRUE(s.WaitForText(5, "L330"));
    ASSERT_TRUE(s.WaitFor([&] { return s.Bells() == 10; })) << "ten bells";
    EXPECT_LT(WrittenAt(s, from, "HiBand"), s.BellEnds().back());  // L330's band
}

// A paste of refused keys rings while it is read, then at most the PC's
// 15 pending tones and the one sounding: silent within a second, not in
// the minutes that 200 tones would take.
TEST(Bell, APasteOfRefusedKeysFallsSilentAfterThePcsPendingTones) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    const std::size_t before = s.BellTimes().size(), from = s.OutputSize();
    s.Send(std::string(200, '7'));
    s.Type("<Right>");  // the next key is answered at once all the same
    ASSERT_TRUE(s.WaitForText(5, "L330"));
    // Silence: nothing for a second, far longer than a tick between bells.
    ASSERT_TRUE(s.WaitFor([&] { return s.BellTimes().size() > before; })) << "a bell";
    s.ReadUntilQuiet(1000, kPatienceMs);
    EXPECT_LE(s.BellTimes().size() - before, 16u);
    EXPECT_LT(WrittenAt(s, from, "HiBand"), s.BellEnds().back());  // L330's band
}

// F1 on the settings screen is refused nine times over: nine bells, one
// tick apart as the PC sounded them, while the keys are answered at once.
TEST(Bell, BellsFollowOneAnotherWithoutHoldingUpKeys) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
    const std::size_t before = s.BellTimes().size(), from = s.OutputSize();
    s.Type("<F1> ");  // F1, then Space back to the form at once
    ASSERT_TRUE(s.WaitFor([&] { return s.CursorVisible(); }));
    ASSERT_TRUE(s.WaitFor([&] { return s.BellTimes().size() - before >= 9; })) << "nine bells";
    // The form was written before the last bells: they did not hold it up.
    EXPECT_LT(WrittenAt(s, from, "to select the model"), s.BellEnds().back());
    // None after the ninth: once the program waits with no tone left, it
    // waits for a key alone, idle.
    ASSERT_TRUE(s.Settle());
    const long switches = s.VoluntarySwitches();
    usleep(500'000);
    EXPECT_LE(s.VoluntarySwitches() - switches, 1);
    ASSERT_EQ(s.BellTimes().size() - before, 9u);
    // A tick apart (55 ms) as read here: a reader held up now and then reads
    // two at once, so most gaps, not each, and the whole run in its bounds.
    const auto& times = s.BellTimes();
    std::vector<std::chrono::steady_clock::duration> gaps;
    for (std::size_t i = before + 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_GE(gaps[gaps.size() / 2], std::chrono::milliseconds(35));
    const auto spread = times.back() - times[before];
    EXPECT_GE(spread, std::chrono::milliseconds(220));
    EXPECT_LE(spread, std::chrono::seconds(5));
}

TEST(Economy, ATypedCharacterWritesOnlyWhatChanged) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    s.Type("<Right><Enter>");
    ASSERT_TRUE(s.WaitForText(22, "transmit"));
    ASSERT_TRUE(s.Settle());
    const std::vector<std::size_t> bytes = BytesPerKey(s, "171.4875");
    // The first may have to set the field's colours; the rest are one byte.
    EXPECT_LE(bytes[0], 11u);
    for (std::size_t i = 1; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 1u) << i;
    EXPECT_EQ(Text(s, 6, 40, 8), "171.4875");
    const std::size_t before = s.OutputSize();
    s.Type("<Enter>");
    ASSERT_TRUE(s.WaitForText(22, "receive"));
    ASSERT_TRUE(s.Settle());
    EXPECT_LT(s.OutputSize() - before, 400u);  // no full redraw between fields
}

TEST(Idle, WaitingForAKeyCostsNoWakeups) {
    PtySession s;
    ASSERT_TRUE(StartedUp(s));
    ASSERT_TRUE(s.Settle());
    const long before = s.VoluntarySwitches();
    usleep(1'000'000);
    EXPECT_LE(s.VoluntarySwitches() - before, 1);
    EXPECT_EQ(s.ProcessState(), 'S');
}

}  // namespace
}  // namespace varo::e2e
