#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/text.h"
#include "harness.h"
#include "radio/frequency.h"
#include "radio/link_code.h"

namespace varo {
namespace {

using testing::ProgramHarness;

constexpr const char* kTypicalRun = "<Right><Enter>171.4875<Enter>166.6875<Enter>";

// A row of the expected screen: blanks, then texts placed at columns.
struct RowPicture {
    std::string text = std::string(80, ' ');
    RowPicture& At(int column, std::string_view s) {
        text.replace(static_cast<std::size_t>(column - 1), s.size(), s);
        return *this;
    }
};
std::string Framed() { return RowPicture().At(1, "\xBA").At(80, "\xBA").text; }
std::string Rule(char left, char line, char right) { return left + std::string(78, line) + right; }
std::string Split(char left, char line, char middle, char right) {
    return left + std::string(38, line) + middle + std::string(39, line) + right;
}

std::vector<std::string> TopOfScreen(std::string_view model, std::string_view tx, std::string_view rx) {
    return {
        Rule('\xC9', '\xCD', '\xBB'),
        "\xBA" + CentreText("Varo/Helnix V4.0", 78) + "\xBA",
        Rule('\xC7', '\xC4', '\xB6'),
        Framed(),
        RowPicture{Framed()}.At(19, "             Model: ").At(40, model).text,
        RowPicture{Framed()}.At(19, "Transmit Frequency:            Khz").At(40, tx).text,
        RowPicture{Framed()}.At(19, " Receive Frequency:            Khz").At(40, rx).text,
        Framed(),
    };
}

std::vector<std::string> TypicalSettingsScreen() {
    std::vector<std::string> rows = TopOfScreen("L330      VHF HiBand", "171.4875", "166.6875");
    const std::string divided = RowPicture{Framed()}.At(40, "\xB3").text;
    const std::vector<std::string> panel = {
        Rule('\xCC', '\xCD', '\xB9'),
        "\xBA" + CentreText("INSTRUCTIONS", 78) + "\xBA",
        Rule('\xC7', '\xC4', '\xB6'),
        Framed(),
        "\xBA" + CentreText("The codes displayed below are diode links cut.", 78) + "\xBA",
        Framed(),
        RowPicture{Framed()}.At(7, "[PrtSc]  Print the settings.  Please make sure the printer is setup.").text,
        RowPicture{Framed()}.At(7, "[Esc]    Exit the program     [SPACE] Change the specifications.").text,
        Framed(),
        Split('\xC7', '\xC4', '\xC2', '\xB6'),
        RowPicture{divided}.At(12, "Transmit Settings").At(43, "Receive Settings (-21.4 MHz I.F.)").text,
        Split('\xC7', '\xC4', '\xC5', '\xB6'),
        divided,
        RowPicture{divided}.At(12, "N9 N7 N5 N3 N2 N0").At(55, "N9 N6 N2 N0").text,
        RowPicture{divided}.At(12, "A5 A2 A1").At(55, "A2 A1").text,
        divided,
        Split('\xC8', '\xCD', '\xCF', '\xBC'),
    };
    rows.insert(rows.end(), panel.begin(), panel.end());
    return rows;
}

void ExpectRows(const ProgramHarness& h, const std::vector<std::string>& want, int from = 1) {
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int row = from + static_cast<int>(i);
        EXPECT_EQ(h.Row(row), want[i]) << "row " << row;
    }
}

TEST(Program, TypicalRunShowsTheSettingsCellByCell) {
    ProgramHarness h(kTypicalRun);
    EXPECT_EQ(h.Run(), kScriptEndedExitCode);
    ExpectRows(h, TypicalSettingsScreen());
    // Colours: frame and panel brown, values and codes yellow, cleared area grey.
    EXPECT_EQ(h.Attr(1, 1), 0x06);
    EXPECT_EQ(h.Attr(19, 12), 0x06);
    EXPECT_EQ(h.Attr(22, 12), 0x0E);
    EXPECT_EQ(h.Attr(23, 55), 0x0E);
    EXPECT_EQ(h.Attr(15, 7), 0x0E);
    EXPECT_EQ(h.Attr(15, 14), 0x06);
    EXPECT_EQ(h.Attr(16, 37), 0x0E);
    EXPECT_EQ(h.Attr(16, 44), 0x06);
    EXPECT_EQ(h.Attr(6, 40), 0x0E);
    EXPECT_EQ(h.Attr(12, 2), 0x07);
    EXPECT_EQ(h.Attr(22, 11), 0x07);
    EXPECT_EQ(h.Attr(10, 35), 0x06);
    EXPECT_EQ(h.backend.bells(), 0);
    EXPECT_FALSE(h.console.cursor().visible);
}

TEST(Program, MainScreenWhileChoosingTheModel) {
    ProgramHarness h("");
    EXPECT_EQ(h.Run(), kScriptEndedExitCode);
    ExpectRows(h, TopOfScreen("L310      Low Band", "", ""));
    EXPECT_EQ(h.Row(9), Rule('\xC7', '\xC4', '\xB6'));
    EXPECT_EQ(h.Row(11), Rule('\xCC', '\xCD', '\xB9'));
    EXPECT_EQ(h.Row(12), "\xBA" + CentreText("INSTRUCTIONS", 78) + "\xBA");
    EXPECT_EQ(h.Row(15), RowPicture{Framed()}.At(7, "*  To change the above specifications use the up and down arrow keys").text);
    EXPECT_EQ(h.Row(20), RowPicture{Framed()}.At(7, "*  Each input will be described below:").text);
    EXPECT_EQ(h.Cells(22, 2, 79),
              CentreText("Use [\x1b] and [\x1a] to select the model and press [RETURN] to confirm", 78));
    EXPECT_EQ(h.Cells(23, 2, 79), CentreText("NOTE: If the model is changed the frequencies are cleared.", 78));
    EXPECT_EQ(h.Attr(22, 10), 0x0E);
    EXPECT_EQ(h.Attr(5, 45), 0x70);
    EXPECT_EQ(h.Row(25), Rule('\xC8', '\xCD', '\xBC'));
    EXPECT_EQ(h.console.cursor().row, 5);
    EXPECT_EQ(h.console.cursor().column, 58);
}

TEST(Program, TransmitFieldPromptAndRangeRead) {
    ProgramHarness h("<Right><Enter>");
    h.Run();
    EXPECT_EQ(h.Cells(22, 2, 79), CentreText("Enter the transmit frequency and press [RETURN]  The range for the", 78));
    EXPECT_EQ(h.Cells(23, 2, 79), CentreText("frequency is from 136 MHz to 174 MHz (inclusive)", 78));
    EXPECT_EQ(h.program.form.FieldNo, 2);
    EXPECT_EQ(h.console.cursor().column, 40);  // starts after its empty text
}

TEST(Program, SpaceGoesBackWithFrequenciesClearedAndModelKept) {
    ProgramHarness h(std::string(kTypicalRun) + "<Space>");
    h.Run();
    ExpectRows(h, TopOfScreen("L330      VHF HiBand", "", ""));
    EXPECT_EQ(h.Row(9), Rule('\xC7', '\xC4', '\xB6'));
    EXPECT_EQ(h.Row(10), Framed());
    EXPECT_EQ(h.Row(13), Rule('\xC7', '\xC4', '\xB6'));
    for (int row : {14, 21, 24}) EXPECT_EQ(h.Row(row), Framed()) << row;
    for (int row : {18, 20}) EXPECT_EQ(h.Row(row).front() + std::string() + h.Row(row).back(), "\xBA\xBA") << row;
    EXPECT_EQ(h.Row(25), Rule('\xC8', '\xCD', '\xBC'));
    EXPECT_EQ(h.program.form.TxFreq, 0);
    EXPECT_EQ(h.program.form.RxFreq, 0);
    EXPECT_EQ(h.program.form.ModelNo, 2);
    EXPECT_EQ(h.program.form.FieldNo, 1);
}

TEST(Program, SecondPassDrawsTheSettingsAgainComplete) {
    ProgramHarness h(std::string(kTypicalRun) + "<Space><Enter>171.4875<Enter>166.6875<Enter>");
    h.Run();
    ExpectRows(h, TypicalSettingsScreen());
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
    ExpectRows(h, TypicalSettingsScreen());
}

struct Refusal {
    const char* script;
    std::string_view message;
    int bells;
};

TEST(Program, RefusedPairsClearTheFrequenciesAndGoBackToTheModel) {
    const Refusal cases[] = {
        {"<Right><Enter><Enter>200<Enter>", kRxOutOfRange, 2},
        {"<Right><Enter>200<Enter><Tab>", kTxOutOfRange, 2},
        {"<Right><Enter>200<Enter>199<Enter>", kRxOutOfRange, 3},
        {"<Right><Right><Enter>410<Enter>480<Enter>", kNotSameRange, 1},
        {"<Tab>", kEnterFirst, 1},
        {"<Enter><Tab>", kEnterFirst, 1},
    };
    for (const Refusal& k : cases) {
        ProgramHarness h(k.script);
        std::string message_on_model_field;
        h.backend.OnWait([&](const Screen& s, const CursorState& c) {
            if (c.row == 5) message_on_model_field = s.RowText(10).substr(1, 78);
        });
        h.Run();
        EXPECT_EQ(message_on_model_field, CentreText(k.message, 78)) << k.script;
        EXPECT_EQ(h.program.form.FieldNo, 1) << k.script;
        EXPECT_EQ(h.program.form.TxFreq, 0) << k.script;
        EXPECT_EQ(h.program.form.RxFreq, 0) << k.script;
        EXPECT_EQ(h.Cells(6, 39, 47), std::string(9, ' ')) << k.script;
        EXPECT_EQ(h.Cells(7, 39, 47), std::string(9, ' ')) << k.script;
        EXPECT_EQ(h.backend.bells(), k.bells) << k.script;
    }
}

TEST(Program, AcceptedPairsReachTheSettings) {
    struct Case { const char* script; int group; FreqCount tx, rx; };
    const Case cases[] = {
        {"<Right><Right><Enter>460<Enter>480<Enter>", 3, 4600000, 4800000},
        {"<Right><Right><Enter>410<Tab>", 3, 4100000, 0},
        {"<Right><Enter><Enter>166.6875<Enter>", 2, 0, 1666875},
        {"<Enter>80<Enter>70<Enter>", 1, 800000, 700000},
    };
    for (const Case& k : cases) {
        ProgramHarness h(k.script);
        h.Run();
        EXPECT_EQ(h.Cells(19, 12, 28), "Transmit Settings") << k.script;
        const LinkCode tx = ComputeLinkCode(k.group, k.tx);
        EXPECT_EQ(TrimRight(h.Cells(22, 2, 39)), TrimRight(std::string((38 - std::max(tx.line1.size(), tx.line2.size())) / 2, ' ') + tx.line1))
            << k.script;
        if (k.rx == 0) {
            EXPECT_EQ(h.Cells(22, 41, 79), std::string(39, ' ')) << k.script;
            EXPECT_EQ(h.Cells(23, 41, 79), std::string(39, ' ')) << k.script;
        } else {
            const LinkCode rx = ComputeLinkCode(k.group, k.rx + LoadCatalogue().IfOffset(k.group));
            EXPECT_FALSE(rx.line1.empty());
            EXPECT_EQ(TrimRight(h.Cells(22, 42, 79)),
                      TrimRight(std::string((38 - std::max(rx.line1.size(), rx.line2.size())) / 2, ' ') + rx.line1))
                << k.script;
        }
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
    ExpectRows(h, TypicalSettingsScreen());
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
    EXPECT_EQ(h.Cells(10, 2, 79), CentreText(kInvalidFrequency, 78));
    EXPECT_EQ(h.program.form.FieldNo, 2);
    EXPECT_EQ(h.backend.bells(), 1);
    ProgramHarness d("<Right><Enter>1.23456<Enter>");
    d.Run();
    EXPECT_EQ(d.Cells(10, 2, 79), CentreText(kTooManyDecimals, 78));
    ProgramHarness band("<Right><Enter>.5<Enter>");
    band.Run();
    EXPECT_EQ(band.Cells(10, 2, 79), CentreText(kNoMatchingBand, 78));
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
