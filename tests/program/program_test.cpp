#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "form/colours.h"
#include "form/message.h"
#include "harness.h"
#include "screens.h"
#include "radio/frequency.h"
#include "radio/pair.h"

namespace varo {
namespace {

using testing::ProgramHarness;
using screens::Picture;
using screens::kTypicalSettingsScreen;
using screens::kModelFieldScreen;
using screens::kBackOnTheFormScreen;

constexpr const char* kTypicalRun = "<Right><Enter>171.4875<Enter>166.6875<Enter>";


// What a row of the message line says, without the blanks that centre it.
std::string Said(const std::string& cells) {
    const std::size_t first = cells.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : cells.substr(first, cells.find_last_not_of(' ') - first + 1);
}

TEST(Program, TypicalRunShowsTheSettings) {
    ProgramHarness h(kTypicalRun);
    EXPECT_EQ(h.Run(), kScriptEndedExitCode);
    EXPECT_EQ(h.Picture(), Picture(kTypicalSettingsScreen));
    EXPECT_EQ(h.ColourPicture(), Picture(screens::kTypicalSettingsColours));
    // The cleared area's blanks are grey on black, which a colour picture
    // does not show (a blank shows only its paper).
    EXPECT_EQ(h.Attr(12, 2), 0x07);
    EXPECT_EQ(h.Attr(22, 11), 0x07);
    EXPECT_EQ(h.backend.bells(), 0);
    EXPECT_FALSE(h.console.cursor().visible);
}

TEST(Program, MainScreenWhileChoosingTheModel) {
    ProgramHarness h("");
    EXPECT_EQ(h.Run(), kScriptEndedExitCode);
    EXPECT_EQ(h.Picture(), Picture(kModelFieldScreen));
    EXPECT_EQ(h.Attr(22, 10), 0x0E);
    EXPECT_EQ(h.Attr(5, 45), 0x70);
    EXPECT_EQ(h.console.cursor().row, 5);
    EXPECT_EQ(h.console.cursor().column, 58);
}

TEST(Program, TransmitFieldPromptAndRangeRead) {
    ProgramHarness h("<Right><Enter>");
    h.Run();
    EXPECT_EQ(h.Cells(22, 2, 79), "      Enter the transmit frequency and press [RETURN]  The range for the      ");
    EXPECT_EQ(h.Cells(23, 2, 79), "               frequency is from 136 MHz to 174 MHz (inclusive)               ");
    EXPECT_EQ(h.program.form.FieldNo, 2);
    EXPECT_EQ(h.console.cursor().column, 40);  // starts after its empty text
}

TEST(Program, SpaceGoesBackWithFrequenciesClearedAndModelKept) {
    ProgramHarness h(std::string(kTypicalRun) + "<Space>");
    h.Run();
    EXPECT_EQ(h.Picture(), Picture(kBackOnTheFormScreen));
    EXPECT_EQ(h.program.form.TxFreq, 0);
    EXPECT_EQ(h.program.form.RxFreq, 0);
    EXPECT_EQ(h.program.form.ModelNo, 2);
    EXPECT_EQ(h.program.form.FieldNo, 1);
}

TEST(Program, SecondPassDrawsTheSettingsAgainComplete) {
    ProgramHarness h(std::string(kTypicalRun) + "<Space><Enter>171.4875<Enter>166.6875<Enter>");
    h.Run();
    EXPECT_EQ(h.Picture(), Picture(kTypicalSettingsScreen));
}

TEST(Program, EscConfirmedEndsFromEveryPlace) {
    for (const char* script : {"<Esc>y", "<Enter><Esc>Y", "<Enter><Enter><Esc>y", "<Right><Tab><Esc>n<Esc>y",
                               "<Right><Enter>171.4875<Enter>166.6875<Enter><Esc>"}) {
        ProgramHarness h(script);
        EXPECT_EQ(h.Run(), 0) << script;
        for (int row = 1; row <= kRows; ++row) ASSERT_EQ(h.Row(row), std::string(80, ' ')) << script << row;
        EXPECT_EQ(h.console.CursorRow(), 1);
        EXPECT_EQ(h.console.CursorColumn(), 1);
        EXPECT_EQ(h.backend.keys_left(), 0u) << script;
    }
}

TEST(Program, SettingsAcceptOnlySpaceAndEsc) {
    ProgramHarness h(std::string(kTypicalRun) + "<Enter><Tab><Up>x<F1>");
    h.Run();
    EXPECT_EQ(h.backend.bells(), 4 + 9);
    EXPECT_EQ(h.Picture(), Picture(kTypicalSettingsScreen));
}

// A printer whose print ends when the test says, with the wake a real print
// gives or silently (as when it ends while the key that wakes the wait is
// being read); it counts prints stopped before they ended.
struct FakePrinter {
    struct Job : PrintJob {
        explicit Job(FakePrinter& p) : printer(p) {}
        ~Job() override { printer.stopped_unended += printer.ended ? 0 : 1; }
        std::optional<std::string> Outcome() override {
            return printer.ended ? std::optional<std::string>(printer.answer) : std::nullopt;
        }
        std::string Underway() const override { return "Printing: waiting for lp"; }
        FakePrinter& printer;
    };

    ScreenPrinter Printer(std::function<void(const Screen&)> on_print = {}) {
        return [this, on_print](const Screen& screen, std::function<void()> wake) {
            if (on_print) on_print(screen);
            ++prints;
            ended = ends_at_once;
            wake_ = std::move(wake);
            return std::make_unique<Job>(*this);
        };
    }
    void End(bool with_wake) {
        ended = true;
        if (with_wake) wake_();
    }

    std::string answer = "Printed: sent to lp";
    bool ends_at_once = true;
    bool ended = false;
    int prints = 0;
    int stopped_unended = 0;

private:
    std::function<void()> wake_;
};

std::string Centred(std::string_view text) {
    const std::size_t left = (78 - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) + std::string(78 - left - text.size(), ' ');
}

// The print key, or Ctrl-P, sends the settings screen as it stands to the
// printer and shows the answer on the blank row 17 until the next key, or
// for a moment; without a printer the key is refused as any other.
TEST(Program, ThePrintKeySendsTheSettingsScreen) {
    for (const char* key : {"<Print>", "<C-p>"}) {
        std::vector<std::string> printed;
        ProgramHarness h(std::string(kTypicalRun) + key + "<Pause>" + key + "<Space>");
        FakePrinter printer;
        h.program.print_screen = printer.Printer([&printed, &h](const Screen& screen) {
            printed.push_back(h.Picture());
            EXPECT_EQ(&screen, &h.console.screen());
        });
        std::vector<std::string> row17;
        h.backend.OnWait([&row17](const Screen& screen, const CursorState&) { row17.push_back(screen.RowText(17)); });
        EXPECT_EQ(h.Run(), kScriptEndedExitCode);
        ASSERT_EQ(printed.size(), 2u) << key;
        EXPECT_EQ(printed[0], Picture(kTypicalSettingsScreen));  // the answer is not on the paper
        EXPECT_EQ(printed[1], Picture(kTypicalSettingsScreen));
        EXPECT_EQ(h.backend.bells(), 0);
        const std::string answer = Centred("Printed: sent to lp");
        // The last waits: after the print (the answer shown), after the
        // pause (gone), after the second print, then back on the form.
        ASSERT_GE(row17.size(), 4u);
        EXPECT_EQ(row17[row17.size() - 4].substr(1, 78), answer) << key;
        EXPECT_EQ(row17[row17.size() - 3].substr(1, 78), std::string(78, ' ')) << key;
        EXPECT_EQ(row17[row17.size() - 2].substr(1, 78), answer) << key;
        EXPECT_EQ(h.Picture(), Picture(kBackOnTheFormScreen));  // Space after the answer still goes back
    }
    ProgramHarness none(std::string(kTypicalRun) + "<Print><C-p>");
    none.Run();
    EXPECT_EQ(none.backend.bells(), 2);
    EXPECT_EQ(none.Picture(), Picture(kTypicalSettingsScreen));
}

// No message or answer row leaves its colour behind: whatever the form's
// message line or the print's answer showed on the way, the settings and
// the form after them have every cell in its own colour, whatever the
// print answered and whether its answer was still shown or had gone.
TEST(Program, NoMessageOrAnswerLeavesItsColourBehind) {
    struct Case {
        std::string script;
        std::string_view screen, colours;
    };
    const std::string typical = kTypicalRun;
    std::vector<Case> cases;
    // A refused key's hint, the abort question answered No, a refused pair.
    for (const char* before : {"", "7", "<Esc>n", "<Tab>", "<Enter><Tab>"}) {
        cases.push_back({before + typical, kTypicalSettingsScreen, screens::kTypicalSettingsColours});
        cases.push_back({before + typical + "<Space>", kBackOnTheFormScreen, screens::kBackOnTheFormColours});
    }
    for (const char* after : {"<C-p><Pause>", "<Print><Pause><C-p><Pause>"})
        cases.push_back({typical + after, kTypicalSettingsScreen, screens::kTypicalSettingsColours});
    for (const char* after : {"<C-p><Space>", "<Print><Pause><Space>", "<C-p><Pause><Print><Space>"})
        cases.push_back({typical + after, kBackOnTheFormScreen, screens::kBackOnTheFormColours});
    for (const Case& c : cases) {
        for (const char* answer : {"Printed: sent to lp", "Printing failed: no such printer"}) {
            ProgramHarness h(c.script);
            FakePrinter printer;
            printer.answer = answer;
            h.program.print_screen = printer.Printer();
            h.Run();
            const bool printed = c.script.find("<C-p>") != std::string::npos || c.script.find("<Print>") != std::string::npos;
            EXPECT_EQ(printer.prints > 0, printed) << c.script;
            EXPECT_EQ(h.Picture(), Picture(c.screen)) << c.script << " " << answer;
            EXPECT_EQ(h.ColourPicture(), Picture(c.colours)) << c.script << " " << answer;
        }
    }
}

// A print never holds the keys: while it runs, Space goes back to the form
// at once, the form's keys act as they would, and the print goes on beside.
// On the settings screen again the row says it still runs, and another
// print is refused with the tone until it has ended.
TEST(Program, KeysActAsTheyWouldWhileAPrintRuns) {
    const std::string typical = kTypicalRun;
    ProgramHarness h(typical + "<C-p><Space>");
    FakePrinter printer;
    printer.ends_at_once = false;
    h.program.print_screen = printer.Printer();
    EXPECT_EQ(h.Run(), kScriptEndedExitCode);
    EXPECT_EQ(h.Picture(), Picture(kBackOnTheFormScreen));
    EXPECT_EQ(h.backend.bells(), 0);

    // Model kept: Enter takes it, then the two frequencies as typed.
    ProgramHarness again(typical + "<C-p><Space><Enter>171.4875<Enter>166.6875<Enter><C-p><Print>");
    again.program.print_screen = printer.Printer();
    EXPECT_EQ(again.Run(), kScriptEndedExitCode);
    EXPECT_EQ(printer.prints, 2);  // one for each harness
    EXPECT_EQ(again.backend.bells(), 2);
    std::string settings = Picture(kTypicalSettingsScreen);
    const std::size_t row17 = settings.find("\n", settings.find("[Esc]")) + 1;
    settings.replace(row17, settings.find("\n", row17) - row17, "\u2551" + Centred("Printing: waiting for lp") + "\u2551");
    EXPECT_EQ(again.Picture(), settings);
}

// The outcome, when it comes, is shown where the user is: on the settings
// screen's answer row, or on the form's message line in the message
// colours, cleared by the next key as messages are. It is never lost,
// whether the print ended during a wait (woken) or while a key was being
// read; the abort question keeps the message line until it is answered.
TEST(Program, APrintsOutcomeIsShownWhereTheUserIs) {
    struct Case {
        const char* after;  // typed after <C-p>
        int ends_at;        // the print ends at this wait, counted from 0 after <C-p>
        bool with_wake;
        int row;            // where the outcome shows
        int shown_at;       // the wait that first shows it
        int cleared_at;     // the first wait after it without it
    };
    const Case cases[] = {
        {"<Space><Right><Left>", 1, true, kMessageRow, 2, 3},
        {"<Space><Right><Left>", 1, false, kMessageRow, 2, 3},
        {"<Space><Enter>1<Enter>", 2, true, kMessageRow, 3, 4},  // in the transmit field
        {"<Space>x", 0, true, 17, 1, 2},
        {"x<Space>", 0, false, 17, 1, 2},
        {"<Space><Esc>n<Right>", 2, true, kMessageRow, 4, 5},
    };
    const std::string answer = "Printed: request id is office-12";
    for (const Case& c : cases) {
        const std::string name = std::string(c.after) + " ending at " + std::to_string(c.ends_at) +
                                 (c.with_wake ? " woken" : " silently");
        ProgramHarness h(std::string(kTypicalRun) + "<C-p>" + c.after);
        FakePrinter printer;
        printer.ends_at_once = false;
        printer.answer = answer;
        h.program.print_screen = printer.Printer();
        std::vector<std::string> rows;
        std::vector<std::uint8_t> colours;
        std::string question_while_asked;
        h.backend.OnWait([&](const Screen& screen, const CursorState&) {
            if (printer.prints == 0) return;
            rows.push_back(screen.RowText(c.row).substr(1, 78));
            colours.push_back(screen.At(c.row, 40).attr);
            if (static_cast<int>(rows.size()) == c.ends_at + 1) printer.End(c.with_wake);
            if (screen.RowText(kMessageRow).find("abort") != std::string::npos)
                question_while_asked = screen.RowText(kMessageRow).substr(1, 78);
        });
        EXPECT_EQ(h.Run(), kScriptEndedExitCode) << name;
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.cleared_at)) << name;
        for (int i = 0; i < c.shown_at; ++i) EXPECT_NE(rows[i], Centred(answer)) << name << " wait " << i;
        EXPECT_EQ(rows[c.shown_at], Centred(answer)) << name;
        EXPECT_EQ(colours[c.shown_at], MakeAttribute(kMessageColours.fg, kMessageColours.bg)) << name;
        EXPECT_NE(rows[c.cleared_at], Centred(answer)) << name;
        if (c.row == kMessageRow) {
            EXPECT_EQ(rows[c.cleared_at], std::string(78, ' ')) << name;
        }
        if (std::string(c.after).find("<Esc>") != std::string::npos) {
            EXPECT_EQ(question_while_asked, Centred(kAbortQuestion)) << name;
        }
        EXPECT_EQ(printer.stopped_unended, 0) << name;
    }
}

// Esc on the settings screen, or confirmed on the form, ends the program
// and the print with it at once; so does the session ending (the script
// running out, as input ends or a signal comes) once the program is gone.
TEST(Program, LeavingWhileAPrintRunsStopsIt) {
    for (const auto& [script, exit_code] : {std::pair{"<C-p>x<Esc>", 0}, std::pair{"<C-p><Space><Esc>y", 0},
                                            std::pair{"<C-p>x", kScriptEndedExitCode}}) {
        FakePrinter printer;
        printer.ends_at_once = false;
        {
            ProgramHarness h(std::string(kTypicalRun) + script);
            h.program.print_screen = printer.Printer();
            EXPECT_EQ(h.Run(), exit_code) << script;
            if (exit_code == 0) {
                EXPECT_EQ(printer.stopped_unended, 1) << script;
            }
        }
        EXPECT_EQ(printer.prints, 1);
        EXPECT_EQ(printer.stopped_unended, 1) << script;
    }
}

struct Refusal {
    const char* script;
    std::string_view message;
    int bells;
};

TEST(Program, RefusedPairsClearTheFrequenciesAndGoBackToTheModel) {
    const Refusal cases[] = {
        {"<Right><Enter><Enter>200<Enter>", kRxOutOfRange.text(), 2},
        {"<Right><Enter>200<Enter><Tab>", kTxOutOfRange.text(), 2},
        {"<Right><Enter>200<Enter>199<Enter>", kRxOutOfRange.text(), 3},
        {"<Right><Right><Enter>410<Enter>480<Enter>", kNotSameRange.text(), 1},
        {"<Tab>", kEnterFirst.text(), 1},
        {"<Enter><Tab>", kEnterFirst.text(), 1},
    };
    for (const Refusal& k : cases) {
        ProgramHarness h(k.script);
        std::string message_on_model_field;
        h.backend.OnWait([&](const Screen& s, const CursorState& c) {
            if (c.row == 5) message_on_model_field = s.RowText(10).substr(1, 78);
        });
        h.Run();
        EXPECT_EQ(Said(message_on_model_field), k.message) << k.script;
        EXPECT_EQ(h.program.form.FieldNo, 1) << k.script;
        EXPECT_EQ(h.program.form.TxFreq, 0) << k.script;
        EXPECT_EQ(h.program.form.RxFreq, 0) << k.script;
        EXPECT_EQ(h.Cells(6, 39, 47), std::string(9, ' ')) << k.script;
        EXPECT_EQ(h.Cells(7, 39, 47), std::string(9, ' ')) << k.script;
        EXPECT_EQ(h.backend.bells(), k.bells) << k.script;
    }
}

TEST(Program, AcceptedPairsReachTheSettings) {
    // The link rows 22 and 23, columns 2 to 79, as pictures.
    struct Case { const char* script; const char* row22; const char* row23; };
    const Case cases[] = {
        {"<Right><Right><Enter>460<Enter>480<Enter>",
         "        N9 N5 N4 N3 N2 N1 N0          \xB3           N9 N5 N4 N3 N2 N0           ",
         "                                      \xB3           A4                          "},
        {"<Right><Right><Enter>410<Tab>",
         "                 N9                   \xB3                                       ",
         "                 A5                   \xB3                                       "},
        {"<Right><Enter><Enter>166.6875<Enter>",
         "                                      \xB3              N9 N6 N2 N0              ",
         "                                      \xB3              A2 A1                    "},
        {"<Enter>80<Enter>70<Enter>",
         "                N8 N6                 \xB3               N8 N6 N1                ",
         "                                      \xB3               A5                      "},
    };
    for (const Case& k : cases) {
        ProgramHarness h(k.script);
        h.Run();
        EXPECT_EQ(h.Cells(19, 12, 28), "Transmit Settings") << k.script;
        EXPECT_EQ(h.Cells(22, 2, 79), k.row22) << k.script;
        EXPECT_EQ(h.Cells(23, 2, 79), k.row23) << k.script;
    }
    ProgramHarness low("<Enter>80<Enter>70<Enter>");
    low.Run();
    EXPECT_EQ(low.Cells(19, 43, 75), "Receive Settings (+10.7 MHz I.F.)");
}

TEST(Program, ChangingTheModelClearsTheFrequencies) {
    ProgramHarness changed("<Right><Enter>171.4875<Enter><Down><Right><Enter>");
    changed.Run();
    EXPECT_EQ(changed.program.form.TxFreq, 0);
    EXPECT_EQ(changed.Cells(6, 39, 47), std::string(9, ' '));
    EXPECT_EQ(changed.program.form.GroupNo, 3);

    ProgramHarness kept("<Right><Enter>171.4875<Enter><Down><Enter>");
    kept.Run();
    EXPECT_EQ(kept.program.form.TxFreq, 1714875);
    EXPECT_EQ(kept.program.form.FieldNo, 2);
    EXPECT_EQ(kept.Cells(6, 39, 48), " 171.4875 ");
}

TEST(Program, FieldMovesOfTheStepRule) {
    struct Case { const char* script; int field; };
    const Case cases[] = {
        {"<Down>", 2},        {"<Up>", 3},           {"<Enter><Enter><Down>", 1}, {"<Enter><Up>", 1},
        {"<Enter><Enter><Up>", 2}, {"<PgUp>", 3},    {"<Enter><PgUp>", 3},        {"<Enter><PgDn>", 1},
        {"<Enter><Enter><PgDn>", 1}, {"<PgDn>", 1},  {"<Enter><S-Tab>", 2},
    };
    for (const Case& k : cases) {
        ProgramHarness h(k.script);
        h.Run();
        EXPECT_EQ(h.program.form.FieldNo, k.field) << k.script;
    }
}

TEST(Program, FunctionKeysTypeTheirFrequencies) {
    ProgramHarness h("<Right><Enter><F1><F2>");
    h.Run();
    EXPECT_EQ(h.Picture(), Picture(kTypicalSettingsScreen));
}

TEST(Program, FrequenciesComeBackReformatted) {
    ProgramHarness h("<Right><Enter>171.480<Enter>0.05<Up><Up>");
    std::vector<std::string> tx_shown;
    h.backend.OnWait([&](const Screen& s, const CursorState&) { tx_shown.push_back(s.RowText(6).substr(39, 8)); });
    h.Run();
    EXPECT_EQ(h.program.form.TxFreq, 1714800);
    EXPECT_EQ(h.program.form.RxFreq, 500);
    EXPECT_EQ(h.program.form.RxBand, 0);
    EXPECT_EQ(tx_shown.back(), "171.48  ");
    EXPECT_EQ(h.Cells(7, 40, 47), "0.05    ");
    ProgramHarness back("<Right><Enter><Enter>0.05<Up><Down>");
    back.Run();
    EXPECT_EQ(back.Cells(7, 40, 47), ".05     ");
    EXPECT_EQ(back.program.form.RxFreq, 500);
}

TEST(Program, FormChecksKeepTheUserInTheField) {
    ProgramHarness h("<Right><Enter>1.2.3<Enter>");
    h.Run();
    EXPECT_EQ(Said(h.Cells(10, 2, 79)), kInvalidFrequency.text());
    EXPECT_EQ(h.program.form.FieldNo, 2);
    EXPECT_EQ(h.backend.bells(), 1);
    ProgramHarness d("<Right><Enter>1.23456<Enter>");
    d.Run();
    EXPECT_EQ(Said(d.Cells(10, 2, 79)), kTooManyDecimals.text());
    ProgramHarness band("<Right><Enter>.5<Enter>");
    band.Run();
    EXPECT_EQ(Said(band.Cells(10, 2, 79)), kNoMatchingBand.text());
    EXPECT_EQ(band.program.form.FieldNo, 3);
    EXPECT_EQ(band.program.form.TxFreq, 5000);
}

TEST(Program, StartUpCursorFixUp) {
    ProgramHarness low("", CursorState{1, 1, true, 0, 7});
    StartUp(low.program);
    EXPECT_EQ(low.program.edit.NormalCursorStart, 6);
    EXPECT_TRUE(low.console.cursor().visible);
    EXPECT_EQ(low.console.cursor().start, 6);

    ProgramHarness usual("", CursorState{1, 1, true, 6, 7});
    StartUp(usual.program);
    EXPECT_EQ(usual.program.edit.NormalCursorStart, 6);
    EXPECT_FALSE(usual.console.cursor().visible);
}

TEST(Program, PresetsAreTheSampleFrequencies) {
    ProgramHarness h("<F7><F8><F3><F4><F5><F6>");
    StartUp(h.program);
    std::string typed;
    for (int i = 0; i < 44; ++i) typed += h.console.NextKey();
    EXPECT_EQ(typed, "462.475\r462.475\r172.125\r167.325\r462.2\r456.7\r");
}

}  // namespace
}  // namespace varo
