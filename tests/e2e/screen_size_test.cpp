// The whole screen as the terminal shows it, at 80x25 and at 80x24, where
// row 4 (blank inside the frame on every screen) is left out and every
// other row, colour and cursor place stays as it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "pty_session.h"
#include "screens.h"

namespace varo::e2e {
namespace {

constexpr int kLeftOut = 4;

// The terminal's screen as a picture, one line a row.
std::string Shown(const PtySession& s, int rows) {
    std::string picture;
    for (int row = 1; row <= rows; ++row) picture += s.RowText(row) + "\n";
    return picture;
}

std::string Expected(std::string_view screen, int rows) {
    return rows == 25 ? screens::Picture(screen) : screens::WithoutRow(screen, kLeftOut);
}

SessionOptions WithRows(int rows) {
    SessionOptions options;
    options.rows = rows;
    return options;
}

// Where a row of the screen stands on the terminal.
int TerminalRow(int row, int rows) { return rows == 25 || row < kLeftOut ? row : row - 1; }

class ScreenSize : public ::testing::TestWithParam<int> {};

TEST_P(ScreenSize, BothScreensWholeWithTheirCursorAndColours) {
    const int rows = GetParam();
    PtySession s(WithRows(rows));
    ASSERT_TRUE(s.WaitForText(TerminalRow(23, rows), "NOTE: If the model is changed"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Shown(s, rows), Expected(screens::kModelFieldScreen, rows));
    EXPECT_EQ(s.CursorRow(), TerminalRow(5, rows));
    EXPECT_EQ(s.CursorColumn(), 58);  // after the model's name and note
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(s.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_TRUE(s.AltScreen());
    // The mouse stays with the terminal: no mouse reporting is asked for.
    EXPECT_EQ(s.Output().find("\x1b[?100"), std::string::npos);
    // Brown frame and labels, yellow help, black on grey while edited; the
    // blanks are the program's black, not the terminal's own.
    EXPECT_EQ(s.Cell(1, 1).fg, 130);
    EXPECT_EQ(s.Cell(1, 1).bg, 0);
    EXPECT_EQ(s.Cell(TerminalRow(6, rows), 19).fg, 130);
    EXPECT_EQ(s.Cell(TerminalRow(22, rows), 10).fg, 11);
    EXPECT_EQ(s.Cell(TerminalRow(5, rows), 40).fg, 0);
    EXPECT_EQ(s.Cell(TerminalRow(5, rows), 40).bg, 7);
    EXPECT_EQ(s.Cell(TerminalRow(8, rows), 10).bg, 0);
    EXPECT_EQ(s.Cell(TerminalRow(24, rows), 70).bg, 0);

    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(TerminalRow(19, rows), "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Shown(s, rows), Expected(screens::kTypicalSettingsScreen, rows));
    EXPECT_FALSE(s.CursorVisible());
    EXPECT_EQ(s.Cell(TerminalRow(22, rows), 12).fg, 11);  // link codes 14 on 0: bright yellow
    EXPECT_EQ(s.Cell(TerminalRow(19, rows), 12).fg, 130);  // headings 6 on 0: brown

    s.Send(" ");
    ASSERT_TRUE(s.WaitForText(TerminalRow(22, rows), "to select the model"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Shown(s, rows), Expected(screens::kBackOnTheFormScreen, rows));
    EXPECT_EQ(s.CursorRow(), TerminalRow(5, rows));
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(TerminalRow(10, rows), "abort"));
    s.Send("y");
    EXPECT_EQ(s.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenSize, ::testing::Values(25, 24),
                         [](const auto& info) { return std::to_string(info.param) + "_rows"; });

TEST(ScreenSize, UnderTwentyFourRowsTheMessageSaysWhatIsNeeded) {
    PtySession s(WithRows(23));
    ASSERT_TRUE(s.WaitFor([&] {
        for (int row = 1; row <= 23; ++row)
            if (s.RowText(row).find("varo needs a terminal of at least 80 x 24.") != std::string::npos) return true;
        return false;
    }));
    s.Resize(24, 80);
    ASSERT_TRUE(s.WaitForText(TerminalRow(22, 24), "to select the model"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Shown(s, 24), Expected(screens::kModelFieldScreen, 24));
}

}  // namespace
}  // namespace varo::e2e

namespace varo::e2e {
namespace {

std::string Scratch(const std::string& name) {
    return ::testing::TempDir() + "varo-print-test-" + std::to_string(getpid()) + "-" + name;
}

std::string SheetOf(const std::string& args) {
    std::string text;
    if (FILE* pipe = popen(("LC_ALL=C.UTF-8 '" + std::string(VARO_BINARY) + "' " + args).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Ctrl-P on the settings screen prints what --model --tx --rx prints, and
// says on the blank row 17 where it went, or why it did not.
TEST(Printing, CtrlPSendsTheSheetToVaroPrint) {
    const std::string file = Scratch("sheet.txt");
    SessionOptions options;
    options.env["VARO_PRINT"] = "cat > '" + file + "'";
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    s.Type("<C-p>");
    ASSERT_TRUE(s.WaitForText(17, "Printed: sent to cat > '" + file + "'"));
    EXPECT_EQ(ReadFile(file), SheetOf("--model L330 --tx 171.4875 --rx 166.6875"));
    EXPECT_EQ(s.Bells(), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(17).find("Printed") == std::string::npos; })) << "the answer gone";
    s.Type("<Esc>");
    EXPECT_EQ(s.WaitExit(), 0);
    std::remove(file.c_str());

    SessionOptions failing;
    failing.env["VARO_PRINT"] = "echo 'no such printer' >&2; exit 3";
    PtySession f(failing);
    ASSERT_TRUE(f.WaitForText(22, "to select the model"));
    f.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(f.WaitForText(19, "Transmit Settings"));
    f.Type("<C-p>");
    ASSERT_TRUE(f.WaitForText(17, "Printing failed: no such printer"));
    EXPECT_EQ(f.RowText(16).find("no such printer"), std::string::npos);  // nothing written over the screen
    f.Send(" ");
    ASSERT_TRUE(f.WaitForText(22, "to select the model"));
}

// The PC colour a terminal's palette index stands for: the 16 ANSI
// colours in the PC's order, and the xterm palette's brown.
int PcColourOf(int index) {
    constexpr int kAnsiToPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (index == 130) return 6;
    if (index < 0 || index > 15) return -1;
    return (index & 8) + kAnsiToPc[index & 7];
}

// What the terminal shows as a colour picture (see screens::ColourMark);
// bold is bright, as on a terminal of 8 colours.
std::string ShownColours(const PtySession& s) {
    std::string picture;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell cell = s.Cell(row, column);
            const int fg = PcColourOf(cell.fg) | (cell.bold ? 8 : 0), bg = PcColourOf(cell.bg);
            const bool blank = cell.text.empty() || cell.text == U" ";
            if (fg < 0 || bg < 0 || bg > 7 || cell.reverse || cell.blink) picture += '?';
            else picture += screens::ColourMark(blank ? ' ' : 'x', static_cast<std::uint8_t>(bg << 4 | fg));
        }
        picture += '\n';
    }
    return picture;
}

// What a terminal without colours shows, as screens::MonoPicture draws it.
std::string ShownLooks(const PtySession& s) {
    std::string picture;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell cell = s.Cell(row, column);
            const bool blank = cell.text.empty() || cell.text == U" ";
            if (cell.fg >= 0 || cell.bg >= 0 || cell.blink) picture += '?';
            else if (blank) picture += cell.reverse ? '_' : '.';
            else picture += cell.reverse ? 'r' : cell.bold ? 'b' : 'p';
        }
        picture += '\n';
    }
    return picture;
}

struct PrintCase {
    const char* name;
    std::map<std::string, std::string> env;
    const char* answer;
};

// After a print, whether it worked or not, Space brings the form back as it
// is without one: every cell's character and colour, on terminals with 256,
// 16 and 8 colours and without colours.
class PrintThenForm : public ::testing::TestWithParam<PrintCase> {};
void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

TEST_P(PrintThenForm, TheFormHasItsOwnColoursAgain) {
    SessionOptions options;
    for (const auto& [name, value] : GetParam().env) options.env[name] = value;
    const bool mono = options.env.count("NO_COLOR") != 0;
    auto shown = [mono](const PtySession& s) { return mono ? ShownLooks(s) : ShownColours(s); };
    auto expected = [mono](std::string_view colours) {
        return mono ? screens::MonoPicture(screens::Picture(colours)) : screens::Picture(colours);
    };
    PtySession s(options);
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    s.Type("<Right><Enter>171.4875<Enter>166.6875<Enter>");
    ASSERT_TRUE(s.WaitForText(19, "Transmit Settings"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(shown(s), expected(screens::kTypicalSettingsColours));
    s.Type("<C-p>");
    ASSERT_TRUE(s.WaitForText(17, GetParam().answer));
    EXPECT_EQ(shown(s)[16 * 81 + 39], mono ? 'b' : 'F');  // row 17, column 40: the message colours
    s.Send(" ");
    ASSERT_TRUE(s.WaitForText(22, "to select the model"));
    ASSERT_TRUE(s.Settle());
    EXPECT_EQ(Shown(s, 25), screens::Picture(screens::kBackOnTheFormScreen));
    EXPECT_EQ(shown(s), expected(screens::kBackOnTheFormColours));
    s.Type("<Esc>");
    ASSERT_TRUE(s.WaitForText(10, "abort"));
    s.Send("y");
    EXPECT_EQ(s.WaitExit(), 0);
}

constexpr const char* kSent = "Printed: sent to cat > /dev/null";
constexpr const char* kFailed = "Printing failed: no such printer";
constexpr const char* kPrint = "cat > /dev/null";
constexpr const char* kFail = "echo 'no such printer' >&2; exit 3";

INSTANTIATE_TEST_SUITE_P(
    Commands, PrintThenForm,
    ::testing::Values(PrintCase{"printed", {{"TERM", "xterm-256color"}, {"VARO_PRINT", kPrint}}, kSent},
                      PrintCase{"failed", {{"TERM", "xterm-256color"}, {"VARO_PRINT", kFail}}, kFailed},
                      PrintCase{"printed_16_colours", {{"TERM", "xterm-16color"}, {"VARO_PRINT", kPrint}}, kSent},
                      PrintCase{"failed_8_colours", {{"TERM", "linux"}, {"VARO_PRINT", kFail}}, kFailed},
                      PrintCase{"failed_in_screen", {{"TERM", "screen-256color"}, {"VARO_PRINT", "exit 1"}},
                                "Printing failed"},
                      PrintCase{"printed_without_colours",
                                {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}, {"VARO_PRINT", kPrint}}, kSent}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varo::e2e
