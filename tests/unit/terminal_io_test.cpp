// Unit tests of the terminal library: key decoding, the writer, the palette and the terminal profiles.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "terminal/cursor_plan.h"
#include "terminal/key_decoder.h"
#include "terminal/palette.h"
#include "terminal/screen_writer.h"
#include "terminal/term_caps.h"
#include "terminal/terminal_profile.h"
#include "terminal/terminal_questions.h"
#include "bios_keys.h"
#include "terminal_keys.h"
#include "terminal_rows.h"

namespace varo {
namespace {

KeyCode Key(PcKeyId id) { return KeyCode(PcKeyCode(id)); }

TermCaps Caps(const std::string& term) {
    std::string why;
    auto caps = LoadTermCaps(term, &why);
    if (!caps) ADD_FAILURE() << term << ": " << why;
    return caps.value_or(TermCaps{});
}

using terminals::AnswersTo;
using terminals::CursorChange;
using terminals::kTerminalRows;
using terminals::TerminalRow;

const TerminalRow& RowLabelled(std::string_view label) {
    for (const TerminalRow& row : kTerminalRows)
        if (row.label == label) return row;
    ADD_FAILURE() << "no row " << label;
    return kTerminalRows[0];
}

// The conversation with the row's terminal (under another TERM where one is
// given) played out as the backend has it: the questions written, the
// answers framed by the decoder and read, the wait run out where nothing
// comes, until settled.
struct Conversation {
    TerminalQuestions questions;
    std::string written;
};
Conversation Converse(const TerminalRow& row, std::string term = "") {
    Conversation c{TerminalQuestions(term.empty() ? row.term : term), {}};
    const auto now = TerminalQuestions::Clock::now();
    c.written = c.questions.Begin(now);
    std::size_t read = 0;
    for (int round = 0; round < 4 && !c.questions.Settled(); ++round) {
        const std::string answers = AnswersTo(row, c.written, &read);
        KeyDecoder decoder({}, true);
        decoder.Feed(answers);
        while (decoder.Next()) {
        }
        const std::vector<std::string> framed = decoder.TakeAnswers();
        for (const std::string& answer : framed)
            if (const std::optional<Answer> read_answer = ReadAnswer(answer))
                c.questions.Take(*read_answer, now, c.written);
        if (framed.empty()) c.questions.Expire(now + TerminalQuestions::kAnswerWait, c.written);
    }
    return c;
}

CursorPlan PlanFor(const TerminalRow& row, const TermCaps& caps) {
    const Conversation c = Converse(row, caps.name);
    EXPECT_TRUE(c.questions.Settled()) << row.label;
    return PlanCursor(*c.questions.chosen().profile, caps, c.questions.cursor());
}

// The writer as the backend makes it once the row's terminal has answered.
ScreenWriter WriterFor(const TerminalRow& row, RenderOptions options, const std::string& term = "") {
    const TermCaps caps = Caps(term.empty() ? row.term : term);
    return ScreenWriter(caps, options, PlanFor(row, caps));
}

// The keys the program gets for the bytes, typed characters made PC keys.
std::vector<KeyCode> Decode(KeyDecoder& d, std::string_view bytes) {
    d.Feed(bytes);
    std::vector<KeyCode> keys;
    while (auto key = d.Next()) keys.push_back(PcKeyOf(*key));
    return keys;
}

std::optional<KeyCode> Flushed(KeyDecoder& d) {
    const std::optional<DisplayKey> key = d.Flush();
    return key ? std::optional<KeyCode>(PcKeyOf(*key)) : std::nullopt;
}

struct KeyCase {
    const char* term;
    const char* bytes;
    KeyCode key;
};

TEST(KeyDecoder, SequencesOfTheCommonTerminals) {
    const KeyCase cases[] = {
        {"xterm-256color", "\x1bOA", Key(PcKeyId::kUp)},   {"xterm-256color", "\x1b[B", Key(PcKeyId::kDown)},
        {"xterm-256color", "\x1bOH", Key(PcKeyId::kHome)},   {"xterm-256color", "\x1b[F", Key(PcKeyId::kEnd)},
        {"xterm-256color", "\x1b[5~", Key(PcKeyId::kPgUp)},  {"xterm-256color", "\x1b[6~", Key(PcKeyId::kPgDn)},
        {"xterm-256color", "\x1b[2~", Key(PcKeyId::kInsert)},  {"xterm-256color", "\x1b[3~", Key(PcKeyId::kDelete)},
        {"xterm-256color", "\x1b[Z", Key(PcKeyId::kShiftTab)},   {"xterm-256color", "\x1b[1;5H", Key(PcKeyId::kCtrlHome)},
        {"xterm-256color", "\x1b[1;5F", Key(PcKeyId::kCtrlEnd)}, {"xterm-256color", "\x1bOP", Key(PcKeyId::kF1)},
        {"xterm-256color", "\x1b[15~", Key(PcKeyId::kF5)}, {"xterm-256color", "\x1b[19~", Key(PcKeyId::kF8)},
        {"xterm-256color", "\x1b[21~", Key(PcKeyId::kF10)}, {"xterm-256color", "\x1b[23~", Key(PcKeyId::kF11)},
        {"xterm-256color", "\x1b[24~", Key(PcKeyId::kF12)}, {"xterm-256color", "\x1bOM", "\r"},
        {"tmux-256color", "\x1b[1~", Key(PcKeyId::kHome)},   {"tmux-256color", "\x1b[4~", Key(PcKeyId::kEnd)},
        {"screen-256color", "\x1b[1~", Key(PcKeyId::kHome)}, {"screen-256color", "\x1bOS", Key(PcKeyId::kF4)},
        {"linux", "\x1b[[A", Key(PcKeyId::kF1)},           {"linux", "\x1b[[E", Key(PcKeyId::kF5)},
        {"linux", "\x1b[1~", Key(PcKeyId::kHome)},           {"linux", "\x1b[4~", Key(PcKeyId::kEnd)},
        {"linux", "\x1b[17~", Key(PcKeyId::kF6)},          {"rxvt", "\x1b[7~", Key(PcKeyId::kHome)},
        {"rxvt", "\x1b[8~", Key(PcKeyId::kEnd)},            {"rxvt", "\x1b[11~", Key(PcKeyId::kF1)},
        {"rxvt", "\x1b[7^", Key(PcKeyId::kCtrlHome)},           {"rxvt", "\x1b[8^", Key(PcKeyId::kCtrlEnd)},
    };
    for (const KeyCase& k : cases) {
        KeyDecoder d(Caps(k.term).keys, true);
        EXPECT_EQ(Decode(d, k.bytes), std::vector<KeyCode>{k.key}) << k.term << " " << k.bytes + 1;
        EXPECT_FALSE(d.Pending());
    }
}

TEST(KeyDecoder, PlainBytes) {
    KeyDecoder d({}, true);
    EXPECT_EQ(Decode(d, "a1\r\t\x7f\x08\x15\x03 "),
              (std::vector<KeyCode>{"a", "1", "\r", "\t", "\b", "\b", "\x15", "\x03", " "}));
}

TEST(KeyDecoder, UnknownSequencesAreOneKeyNeverEscPlusLetters) {
    KeyDecoder d({}, true);
    EXPECT_EQ(Decode(d, "\x1b[99~5"), (std::vector<KeyCode>{kUnknownKey, "5"}));
    EXPECT_EQ(Decode(d, "\x1b[99;5~"), (std::vector<KeyCode>{kUnknownKey}));
    EXPECT_EQ(Decode(d, "\x1b[200~"), (std::vector<KeyCode>{kUnknownKey}));
    EXPECT_EQ(Decode(d, "\x1bOx"), (std::vector<KeyCode>{kUnknownKey}));
}

TEST(KeyDecoder, EscIsHeldUntilTheTimeoutSays) {
    KeyDecoder d({}, true);
    EXPECT_TRUE(Decode(d, "\x1b").empty());
    EXPECT_TRUE(d.Pending());
    EXPECT_EQ(Flushed(d), KeyCode("\x1b"));
    EXPECT_FALSE(d.Pending());
    // A sequence split across reads is put back together.
    EXPECT_TRUE(Decode(d, "\x1b[").empty());
    EXPECT_EQ(Decode(d, "A"), std::vector<KeyCode>{Key(PcKeyId::kUp)});
    // Cut short and never finished: one refused key, no stray letters.
    EXPECT_TRUE(Decode(d, "\x1b[1;").empty());
    EXPECT_EQ(Flushed(d), kUnknownKey);
    EXPECT_FALSE(d.Pending());
    // Esc before another Esc that begins no key is Esc itself.
    EXPECT_TRUE(Decode(d, "\x1b\x1b").empty());
    EXPECT_EQ(Flushed(d), KeyCode("\x1b"));
    EXPECT_EQ(Flushed(d), KeyCode("\x1b"));
    EXPECT_EQ(Decode(d, "\x1b\x1bx"), (std::vector<KeyCode>{"\x1b", kUnknownKey}));
    EXPECT_TRUE(Decode(d, "\x1b\x1b[").empty());
    EXPECT_EQ(Flushed(d), KeyCode("\x1b"));
    EXPECT_EQ(Flushed(d), kUnknownKey);
    EXPECT_FALSE(d.Pending());
}

// A terminal's answer to a question is no key: framed whole, whether it
// ends with BEL or ST or comes in two reads, and the keys around it read.
TEST(KeyDecoder, AnswersAreFramedWholeAndAreNoKeys) {
    using Answers = std::vector<std::string>;
    KeyDecoder d({}, true);
    EXPECT_EQ(Decode(d, "1\x1b]4;0;rgb:0000/0000/0000\a2"), (std::vector<KeyCode>{"1", "2"}));
    EXPECT_EQ(d.TakeAnswers(), (Answers{"\x1b]4;0;rgb:0000/0000/0000\a"}));
    EXPECT_TRUE(d.TakeAnswers().empty());
    EXPECT_TRUE(Decode(d, "\x1b]4;15;rgb:ff/ff").empty());
    EXPECT_TRUE(d.Pending());
    EXPECT_EQ(Decode(d, "/ff\x1b\\\x1b[A"), std::vector<KeyCode>{Key(PcKeyId::kUp)});
    EXPECT_EQ(d.TakeAnswers(), (Answers{"\x1b]4;15;rgb:ff/ff/ff\x1b\\"}));
    // Device attributes, a version, a setting and a mode report, as xterm
    // answers them; urxvt's colour ended by a bare Esc before the next answer.
    const Answers kinds = {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[>41;379;0c", "\x1bP>|XTerm(379)\x1b\\",
                           "\x1bP1$r2 q\x1b\\", "\x1b[?13;1$y", "\x1b]12;rgb:ffff/ffff/ffff\a"};
    std::string all;
    for (const std::string& answer : kinds) all += answer + "x";
    const std::string urxvt = "\x1b]4;0;rgb:0000/0000/0000\x1b", fence = "\x1b[?1;2c";
    EXPECT_EQ(Decode(d, all + urxvt + fence), std::vector<KeyCode>(kinds.size(), "x"));
    Answers want = kinds;
    want.push_back(urxvt);
    want.push_back(fence);
    EXPECT_EQ(d.TakeAnswers(), want);
    EXPECT_FALSE(d.Pending());
}

// Colours as terminals answer them, read once into 16-bit channels; what
// is no plain colour is none.
TEST(Palette, AnswersReadIntoColours) {
    const std::pair<const char*, std::optional<ColourAnswer>> cases[] = {
        {"\x1b]4;0;rgb:0000/0000/0000\a", ColourAnswer{0, {0, 0, 0}}},
        {"\x1b]4;15;rgb:ff/ff/ff\x1b\\", ColourAnswer{15, {65535, 65535, 65535}}},
        {"\x1b]4;255;rgb:0/8/F\x1b", ColourAnswer{255, {0, 34952, 65535}}},
        {"\x1b]12;rgb:cdcd/0000/cdcd\a", ColourAnswer{kCursorSlot, {0xcdcd, 0, 0xcdcd}}},
        {"\x1b]4;256;rgb:0/0/0\a", std::nullopt},
        {"\x1b]4;x;rgb:0/0/0\a", std::nullopt},
        {"\x1b]4;0;red\a", std::nullopt},
        {"\x1b]4;0;rgb:00/00\a", std::nullopt},
        {"\x1b]4;0;rgb:00/00/00/00\a", std::nullopt},
        {"\x1b]4;0;rgb:00000/00/00\a", std::nullopt},
        {"\x1b]4;0;rgb:0g/00/00\a", std::nullopt},
        {"\x1b]4;0;rgb:0/0/0;1;rgb:1/1/1\a", std::nullopt},
        {"\x1b]11;rgb:0000/0000/0000\a", std::nullopt},
        {"\x1b]4;0;rgb:00/00/00", std::nullopt},  // broken off
    };
    for (const auto& [answer, want] : cases) EXPECT_EQ(ReadColourAnswer(answer), want) << answer + 1;
    EXPECT_EQ(RgbText({0x1d1d, 0x1f1f, 0x2121}), "rgb:1d1d/1f1f/2121");
}

TEST(KeyDecoder, AltWithAKeyIsOneRefusedKey) {
    KeyDecoder d({}, true);
    EXPECT_EQ(Decode(d, "\x1bx5"), (std::vector<KeyCode>{kUnknownKey, "5"}));
    EXPECT_EQ(Decode(d, "\x1b" "1\x1b\x15"), (std::vector<KeyCode>{kUnknownKey, kUnknownKey}));
    EXPECT_EQ(Decode(d, "\x1b\xC3\xA9y"), (std::vector<KeyCode>{kUnknownKey, "y"}));
    // Alt-] and Alt-P begin as a terminal's answers do, and are keys all the same.
    for (const char* alt : {"\x1b]", "\x1bP"}) {
        EXPECT_EQ(Decode(d, std::string(alt) + "171"), (std::vector<KeyCode>{kUnknownKey, "1", "7", "1"})) << alt + 1;
        EXPECT_TRUE(Decode(d, alt).empty());
        EXPECT_EQ(Flushed(d), kUnknownKey);
    }
    EXPECT_TRUE(d.TakeAnswers().empty());
    EXPECT_TRUE(Decode(d, "\x1b\xC3").empty());  // the rest of the character may follow
    EXPECT_EQ(Decode(d, "\xA9"), std::vector<KeyCode>{kUnknownKey});
    EXPECT_FALSE(d.Pending());
}

// Terminals whose keys are not CSI or SS3 sequences: the terminfo entry
// says where each ends, and an Alt key of the same first bytes still differs.
TEST(KeyDecoder, SequencesOfAnyShapeThatTerminfoNames) {
    KeyDecoder d(Caps("vt52").keys, true);
    EXPECT_EQ(Decode(d, "\x1b" "A\x1b" "B\x1b" "C\x1b" "D"),
              (std::vector<KeyCode>{Key(PcKeyId::kUp), Key(PcKeyId::kDown), Key(PcKeyId::kRight),
                                    Key(PcKeyId::kLeft)}));
    EXPECT_EQ(Decode(d, "\x1bP\x1bQ\x1bR"),
              (std::vector<KeyCode>{Key(PcKeyId::kF1), Key(PcKeyId::kF2), Key(PcKeyId::kF3)}));
    EXPECT_EQ(Decode(d, "\x1bx"), std::vector<KeyCode>{kUnknownKey});
    EXPECT_TRUE(Decode(d, "\x1b").empty());
    EXPECT_EQ(Decode(d, "A"), std::vector<KeyCode>{Key(PcKeyId::kUp)});
}

std::string Printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) text += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
    return text;
}

// Every key the form reads, held with every mix of Shift, Ctrl and Alt, as
// each kind of terminal sends it under the TERM it sets (and tmux and
// screen inside it), is the code the PC's BIOS gave: the one the Windows
// console and the page give. A key typed after it is read as itself.
// Shift-Left used to be refused, urxvt's Alt-Left to ask to end, its
// Shift-Ins to hold back the keys after it.
TEST(KeyDecoder, EveryModifierWithEveryKeyTheFormReads) {
    using terminals::KeyForm;
    struct Terminal {
        const char* term;
        KeyForm form;
    };
    const Terminal kinds[] = {
        {"xterm-256color", KeyForm::kXterm},       {"tmux-256color", KeyForm::kXterm},
        {"screen-256color", KeyForm::kXterm},      {"xterm-kitty", KeyForm::kXterm},
        {"xterm-256color", KeyForm::kKonsole},     {"rxvt-unicode-256color", KeyForm::kRxvt},
        {"screen-256color", KeyForm::kRxvt},       {"linux", KeyForm::kLinux},
    };
    for (const Terminal& kind : kinds) {
        KeyDecoder d(Caps(kind.term).keys, true);
        int told = 0;
        for (const bios::Key& key : bios::kKeys) {
            for (const bios::Mix& mix : bios::kMixes) {
                const std::optional<terminals::Sent> sent = terminals::SentFor(kind.form, key.name, mix.held);
                if (!sent) continue;
                const std::vector<KeyCode> keys = Decode(d, sent->bytes + "5");
                const std::string what =
                    std::string(kind.term) + " " + mix.name + key.name + " as " + Printable(sent->bytes);
                ASSERT_EQ(keys.size(), 2u) << what;
                EXPECT_EQ(keys[1], "5") << what;
                EXPECT_FALSE(d.Pending()) << what;
                if (sent->pc_code) {
                    EXPECT_EQ(keys[0], key.With(mix.held)) << what;
                    ++told;
                    continue;
                }
                // rxvt's shifted function keys are others' bytes: another
                // function key's code, or none, but never one with a preset.
                const HeldKey held = KeyOfCode(keys[0]);
                EXPECT_TRUE(keys[0] == kUnknownKey || (held.key != nullptr && FunctionKeyNumber(held.key->id) != 0))
                    << what;
                for (int n = 1; n <= 10; ++n) EXPECT_NE(keys[0], FunctionKeyCode(n)) << what;
            }
        }
        // Most of the 22 keys of sequences times 8 mixes; the Linux console
        // tells Shift-F1 to F8 and Alt with the keys of one byte.
        EXPECT_GE(told, kind.form == KeyForm::kLinux ? 16 : 140) << kind.term;
    }
}

// A modifier the PC had not, or a key it had not, is one key nothing
// accepts; a modified key that a terminal's entry names with a plain key's
// usual sequence stays that key (rxvt's entry says Esc O D is Ctrl-Shift-Left,
// where it is Left in application mode); what the Linux console's entry
// names as Shift-F1 is that only there.
TEST(KeyDecoder, WhatNoModifiedFormSaysIsOneKeyOrTheEntrys) {
    KeyDecoder d({}, true);
    EXPECT_EQ(Decode(d, "\x1b[1;9D\x1b[1;2E\x1b[1;5X\x1b[25~\x1b[5;5;5~"),
              std::vector<KeyCode>(5, kUnknownKey));
    KeyDecoder rxvt(Caps("rxvt").keys, true);
    EXPECT_EQ(Decode(rxvt, "\x1bOD\x1b[d"), (std::vector<KeyCode>{Key(PcKeyId::kLeft), Key(PcKeyId::kLeft)}));
    KeyDecoder linux_console(Caps("linux").keys, true);
    EXPECT_EQ(Decode(linux_console, "\x1b[25~\x1b[34~"),
              (std::vector<KeyCode>{bios::Extended(0x54), bios::Extended(0x5B)}));
    // Esc before an answer is Esc, and the answer is framed as one.
    EXPECT_EQ(Decode(d, "\x1b\x1b[?1;2c5"), (std::vector<KeyCode>{"\x1b", "5"}));
    EXPECT_EQ(d.TakeAnswers(), std::vector<std::string>{"\x1b[?1;2c"});
}

// Text comes as the characters typed, for the program's rule to type:
// UTF-8, or one byte each as the locale's character set says. What is no
// character is one key nothing accepts, never a key it is not.
TEST(KeyDecoder, TextBecomesTheCharactersTyped) {
    NarrowCharacters latin1{};
    for (std::size_t i = 0; i < latin1.size(); ++i) latin1[i] = static_cast<char32_t>(0x80 + i);
    struct Case {
        const char* name;
        bool utf8;
        NarrowCharacters narrow;
        const char* bytes;
        std::vector<DisplayKey> want;
    };
    const Case cases[] = {
        {"two bytes", true, {}, "\xC3\xA9x", {U'\u00e9', KeyCode("x")}},
        {"three and four bytes", true, {}, "\xE2\x82\xAC\xF0\x9F\x93\xBB", {U'\u20ac', U'\U0001F4FB'}},
        {"no lead byte", true, {}, "\x80\xFF\xC0", {kUnknownKey, kUnknownKey, kUnknownKey}},
        {"Enter in a longer form than it needs", true, {}, "\xE0\x80\x8D", {kUnknownKey}},
        {"a surrogate half", true, {}, "\xED\xA0\x80", {kUnknownKey}},
        {"cut short by the next character", true, {}, "\xC3x", {kUnknownKey, KeyCode("x")}},
        {"a one-byte set", false, latin1, "\xE9\xA0" "a", {U'\u00e9', U'\u00a0', KeyCode("a")}},
        {"bytes the set has no character for", false, {}, "\xE9", {kUnknownKey}},
    };
    for (const Case& k : cases) {
        KeyDecoder d({}, k.utf8, k.narrow);
        d.Feed(k.bytes);
        std::vector<DisplayKey> got;
        while (auto key = d.Next()) got.push_back(*key);
        EXPECT_EQ(got, k.want) << k.name;
    }
    KeyDecoder d({}, true);
    EXPECT_TRUE(Decode(d, "\xE2\x82").empty());  // the rest may follow
    EXPECT_EQ(Flushed(d), kUnknownKey);
    // What the program gets: é is code page 437's 0x82, the euro sign is refused.
    EXPECT_EQ(Decode(d, "\xC3\xA9\xE2\x82\xAC"), (std::vector<KeyCode>{"\x82", kUnknownKey}));
}

TEST(Cp437, GlyphsOfTheScreen) {
    EXPECT_EQ(Cp437ToUnicode(0xC9), U'╔');
    EXPECT_EQ(Cp437ToUnicode(0xBA), U'║');
    EXPECT_EQ(Cp437ToUnicode(0xC7), U'╟');
    EXPECT_EQ(Cp437ToUnicode(0xCF), U'╧');
    EXPECT_EQ(Cp437ToUnicode(26), U'→');
    EXPECT_EQ(Cp437ToUnicode(27), U'←');
    EXPECT_EQ(Cp437ToUnicode(254), U'■');
    EXPECT_EQ(Cp437ToUnicode(0x82), U'é');
    EXPECT_EQ(Cp437ToUnicode(0), U' ');
    EXPECT_EQ(Cp437ToUnicode('A'), U'A');
    EXPECT_EQ(Cp437ToNarrow(0xC9).ch, 'l');
    EXPECT_TRUE(Cp437ToNarrow(0xC9).line_drawing);
    EXPECT_EQ(Cp437ToNarrow(0xCF).ch, 'v');
    EXPECT_EQ(Cp437ToNarrow(0xC5).ch, 'n');
    EXPECT_EQ(Cp437ToNarrow(26).ch, '>');
    EXPECT_FALSE(Cp437ToNarrow('x').line_drawing);
}

class WriterTest : public ::testing::Test {
protected:
    ScreenWriter Writer(ColourMode colours, bool utf8 = true) {
        return WriterFor(kTerminalRows[0], RenderOptions{colours, utf8});
    }
    Screen screen;
    CursorState cursor{6, 40, true, 6, 7};
};

TEST_F(WriterTest, UnchangedScreenWritesNothingAndATypedCharacterOneByte) {
    ScreenWriter w = Writer(ColourMode::k256);
    screen.WriteCells(6, 39, "          ", 0x70);
    screen.WriteCells(10, 30, "note", 0x0F);
    cursor.column = 40;
    // The terminal clears to black itself; only the field and the note are written.
    EXPECT_EQ(w.Update(screen, cursor),
              "\x1b(B\x1b[m\x1b[37m\x1b[40m\x1b[H\x1b[2J"
              "\x1b[6;39H\x1b[30m\x1b[47m          \x1b[10;30H\x1b[97m\x1b[40mnote\x1b[6;40H\x1b[?25h\x1b[3 q");
    // How the terminal shows the field's black, for the cursor's colour: asked once.
    EXPECT_EQ(w.TakeQuestions(), PaletteQuestion(0));
    EXPECT_EQ(w.Update(screen, cursor), "");
    EXPECT_EQ(w.TakeQuestions(), "");
    screen.WriteCells(6, 40, "1", 0x70);
    cursor.column = 41;
    // The style last written was the note's: set once for the field.
    EXPECT_EQ(w.Update(screen, cursor), "\x1b[30m\x1b[47m1");
    screen.WriteCells(6, 41, "7", 0x70);
    cursor.column = 42;
    EXPECT_EQ(w.Update(screen, cursor), "7");
}

TEST_F(WriterTest, BlanksThatLookTheSameAreNotWritten) {
    ScreenWriter w = Writer(ColourMode::k256);
    Screen s;
    s.Fill(1, 1, kRows, kColumns, Cell{' ', 0x06});
    CursorState hidden{1, 1, false, 6, 7};
    EXPECT_LT(w.Update(s, hidden).size(), 40u);
    s.Fill(12, 2, 24, 79, Cell{' ', 0x07});  // another foreground on the same black
    EXPECT_EQ(w.Update(s, hidden), "");
    s.Fill(12, 2, 12, 3, Cell{' ', 0x17});   // a blue background shows
    EXPECT_EQ(w.Update(s, hidden), "\x1b[12;2H\x1b[44m  ");
}

TEST_F(WriterTest, PcColoursMapToTheTerminalsColours) {
    struct Case { ColourMode mode; std::uint8_t attr; const char* want; };
    const Case cases[] = {
        {ColourMode::k256, 0x01, "\x1b[34m"},        // PC 1 is blue
        {ColourMode::k256, 0x04, "\x1b[31m"},        // PC 4 is red
        {ColourMode::k256, 0x06, "\x1b[38;5;130m"},  // brown as brown
        {ColourMode::k16, 0x06, "\x1b[33m"},
        {ColourMode::k256, 0x0E, "\x1b[93m"},
        {ColourMode::k256, 0x1F, "\x1b[97m\x1b[44m"},
        {ColourMode::k8, 0x0E, "\x1b[1m\x1b[33m"},   // bright as bold
        {ColourMode::k256, 0x86, "\x1b[5m\x1b[38;5;130m"},
        {ColourMode::kMono, 0x70, "\x1b[7m"},
        {ColourMode::kMono, 0x0F, "\x1b[1m"},
        {ColourMode::kMono, 0x06, ""},
    };
    for (const Case& k : cases) {
        ScreenWriter w = Writer(k.mode);
        Screen plain;
        plain.Fill(1, 1, kRows, kColumns, Cell{' ', 0x00});
        CursorState hidden{1, 1, false, 6, 7};
        w.Update(plain, hidden);
        Screen one = plain;
        one.WriteCells(3, 3, "x", k.attr);
        // Only what differs from black on black is sent.
        EXPECT_EQ(w.Update(one, hidden), "\x1b[3;3H" + std::string(k.want) + "x")
            << static_cast<int>(k.attr) << " mode " << static_cast<int>(k.mode);
    }
}

TEST_F(WriterTest, TurningAnAttributeOffResetsThenSetsTheColours) {
    ScreenWriter w = Writer(ColourMode::k256);
    Screen s;
    CursorState hidden{1, 1, false, 6, 7};
    s.WriteCells(1, 1, "b", 0x86);
    w.Update(s, hidden);
    s.WriteCells(1, 1, "x", 0x06);
    EXPECT_EQ(w.Update(s, hidden), "\x1b[1;1H\x1b(B\x1b[m\x1b[38;5;130m\x1b[40mx");
}

TEST_F(WriterTest, LineDrawingSetWithoutUtf8) {
    ScreenWriter w = Writer(ColourMode::k256, false);
    Screen s;
    s.Fill(1, 1, kRows, kColumns, Cell{' ', 0x06});
    CursorState hidden{1, 1, false, 6, 7};
    w.Update(s, hidden);
    s.WriteCells(2, 2, "\xC9\xCD\x1A", 0x06);
    EXPECT_EQ(w.Update(s, hidden), "\x1b[2;2H\x1b[38;5;130m\x1b(0lq\x1b(B>");
}

TEST_F(WriterTest, HardwareTerminalDelaysAreNotWritten) {
    ScreenWriter w = WriterFor(RowLabelled("VT100"), RenderOptions{ColourMode::kMono, false});
    Screen s;
    s.WriteCells(5, 5, "\xC9\xCD", 0x0F);
    s.WriteCells(6, 5, "x", 0x70);
    const std::string out = w.Update(s, cursor) + w.ResetSequence();
    EXPECT_EQ(out.find("$<"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[1m"), std::string::npos);
    EXPECT_NE(out.find("\x1b[7m"), std::string::npos);
}

TEST_F(WriterTest, CursorShapesAndVisibility) {
    ScreenWriter w = Writer(ColourMode::k256);
    w.Update(screen, cursor);
    CursorState block = cursor;
    block.start = 1;
    block.stop = 31;
    // Both blink, as the PC's cursor does.
    EXPECT_EQ(w.Update(screen, block), "\x1b[1 q");
    CursorState hidden = block;
    hidden.visible = false;
    EXPECT_EQ(w.Update(screen, hidden), "\x1b[?25l");
    EXPECT_EQ(w.Update(screen, cursor), "\x1b[?25h\x1b[3 q");
    CursorState moved = cursor;
    moved.column = 43;
    EXPECT_EQ(w.Update(screen, moved), "   ");  // a short hop is written over
    // The user's cursor as xterm answered it was: a steady block, white.
    EXPECT_EQ(w.ResetSequence(), "\x1b(B\x1b[m\x1b[2 q\x1b]12;rgb:ffff/ffff/ffff\a\x1b[?25h");
    // Then on a blank bottom row, where the shell goes on where the screen stays.
    EXPECT_EQ(w.LeaveSequence(), w.ResetSequence() + "\x1b[25;1H\x1b[K");
    w.SetTerminalSize(40, 100);
    EXPECT_TRUE(w.LeaveSequence().ends_with("\x1b[40;1H\x1b[K"));
}

// Until the terminal has answered, the cursor only shows and hides; once
// it has, only what the settled plan writes otherwise is written.
TEST_F(WriterTest, ASettledCursorWritesOnlyWhatItChanges) {
    const TermCaps caps = Caps("xterm-256color");
    ScreenWriter w(caps, RenderOptions{ColourMode::k256, true}, NeutralCursor(caps));
    const std::string first = w.Update(screen, cursor);
    EXPECT_TRUE(first.ends_with("\x1b[6;40H\x1b[?25h")) << first;
    EXPECT_EQ(w.TakeQuestions(), "");
    w.SetCursorPlan(PlanFor(kTerminalRows[0], caps));
    EXPECT_EQ(w.Update(screen, cursor), "\x1b[3 q");
    EXPECT_EQ(w.TakeQuestions(), PaletteQuestion(7));
}

// screen has no cursor-style code: its very-visible cursor, which it
// shows blinking, stands in for both shapes. That code alone does not bring
// a hidden cursor back: the normal-cursor code must come first.
TEST_F(WriterTest, BlinkingCursorWithoutACursorStyleCode) {
    for (const char* term : {"screen", "screen-256color", "screen-16color"}) {
        ScreenWriter w = WriterFor(RowLabelled("screen"), RenderOptions{ColourMode::k16, true}, term);
        const std::string cnorm = "\x1b[34h\x1b[?25h", cvvis = "\x1b[34l";
        CursorState block = cursor;
        block.start = 0;
        CursorState hidden = block;
        hidden.visible = false;
        EXPECT_TRUE(w.Update(screen, block).ends_with(cnorm + cvvis)) << term;
        EXPECT_EQ(w.Update(screen, hidden), "\x1b[?25l") << term;
        EXPECT_EQ(w.Update(screen, block), cnorm + cvvis) << term;
        EXPECT_EQ(w.Update(screen, cursor), "") << term;
        EXPECT_EQ(w.Update(screen, hidden), "\x1b[?25l") << term;
        EXPECT_EQ(w.Update(screen, cursor), cnorm + cvvis) << term;
        EXPECT_TRUE(w.ResetSequence().ends_with(cnorm)) << term;
    }
}

TEST_F(WriterTest, LargerTerminalShowsTheScreenCentred) {
    screen.WriteCells(1, 1, "A", 0x07);
    screen.WriteCells(25, 79, "Z", 0x07);
    ScreenWriter w = Writer(ColourMode::k256);
    w.SetTerminalSize(30, 101);
    const std::string out = w.Update(screen, cursor);
    EXPECT_NE(out.find("\x1b[3;11HA"), std::string::npos);
    EXPECT_NE(out.find("\x1b[27;89HZ"), std::string::npos);
    // The cursor last, after the whole picture.
    EXPECT_EQ(out.rfind("\x1b[8;50H\x1b[?25h\x1b[3 q"), out.rfind("\x1b[8;50H"));
    EXPECT_GT(out.rfind("\x1b[8;50H"), out.rfind("Z"));
    // A terminal that does not erase in the current colour gets its margins painted black.
    ScreenWriter plain = WriterFor(RowLabelled("screen"), RenderOptions{ColourMode::k256, true});
    plain.SetTerminalSize(27, 82);
    const std::string painted = plain.Update(screen, cursor);
    EXPECT_NE(painted.find("\x1b[40m"), std::string::npos);
    EXPECT_NE(painted.find("\x1b[1;1H" + std::string(82, ' ')), std::string::npos);
    EXPECT_NE(painted.find("\x1b[2;1H \x1b[2;82H "), std::string::npos);
    EXPECT_NE(painted.find("\x1b[27;1H" + std::string(82, ' ')), std::string::npos);
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// Each terminal is told by what it answers, by TERM where it answers
// nothing that names it; only a terminal that said who it is and answers
// them is asked about its cursor: strings that another would show.
TEST(TerminalProfiles, EachTerminalIsToldByWhatItAnswers) {
    for (const TerminalRow& row : kTerminalRows) {
        const Conversation c = Converse(row);
        ASSERT_TRUE(c.questions.Settled()) << row.label;
        EXPECT_EQ(c.questions.chosen().profile->name, row.profile) << row.label;
        EXPECT_TRUE(c.written.starts_with(IdentityQuestions())) << row.label;
        if (row.asks_cursor) {
            EXPECT_NE(c.written.find("\x1bP$q q\x1b\\"), std::string::npos) << row.label;
        } else {
            EXPECT_EQ(c.written, IdentityQuestions()) << row.label;
        }
    }
}

// The profile is a pure function of the answers and TERM: an answer that
// names a terminal wins over TERM; what names none leaves it to TERM.
TEST(TerminalProfiles, ChosenByTheAnswersThenByTerm) {
    struct Case {
        TerminalIdentity identity;
        const char* term;
        const char* name;
        bool told;
    };
    const Case cases[] = {
        {{"XTerm(379)", {41, 379, 0}}, "screen", "xterm", true},
        {{"", {65, 7006, 1}}, "xterm-256color", "VTE", true},
        {{"", {1, 115, 0}}, "xterm-256color", "konsole", true},
        {{"", {1, 4000, 26}}, "xterm-256color", "kitty", true},
        {{"tmux 3.3a", {84, 0, 0}}, "screen-256color", "tmux", true},
        {{"", {83, 40900, 0}}, "xterm", "screen", true},
        {{"WezTerm 20230712", {1, 277, 0}}, "xterm-256color", "xterm", false},
        {{"", {0, 1700, 1}}, "alacritty", "alacritty", false},
        {{"", {}}, "screen.xterm-256color", "screen", false},
        {{"", {}}, "xterm-kitty", "kitty", false},
        {{"", {}}, "rxvt-unicode", "urxvt", false},
        {{"", {}}, "st-meta-256color", "st", false},
        {{"", {}}, "xterm", "xterm", false},
        {{"", {}}, "vt220", "default", false},
    };
    for (const Case& k : cases) {
        const ChosenProfile chosen = ChooseProfile(k.identity, k.term);
        EXPECT_EQ(chosen.profile->name, k.name) << k.term << " " << k.identity.version;
        EXPECT_EQ(chosen.told_by_answer, k.told) << k.term << " " << k.identity.version;
    }
}

// Every kind of answer, read once; what is not one of them says nothing.
TEST(TerminalQuestions, AnswersRead) {
    const auto version = [](const char* framed) {
        const std::optional<Answer> answer = ReadAnswer(framed);
        return answer && std::holds_alternative<VersionAnswer>(*answer) ? std::get<VersionAnswer>(*answer).version
                                                                         : std::string("none");
    };
    EXPECT_EQ(version("\x1bP>|XTerm(379)\x1b\\"), "XTerm(379)");
    EXPECT_EQ(version("\x1bP>|tmux 3.3a\x1b\\"), "tmux 3.3a");
    const auto style = [](const char* framed) {
        const std::optional<Answer> answer = ReadAnswer(framed);
        return answer && std::holds_alternative<StyleAnswer>(*answer) ? std::get<StyleAnswer>(*answer).style : -1;
    };
    EXPECT_EQ(style("\x1bP1$r2 q\x1b\\"), 2);
    EXPECT_EQ(style("\x1bP1$r0 q\x1b\\"), 0);
    for (const char* no_style : {"\x1bP0$r\x1b\\", "\x1bP1$r7 q\x1b\\", "\x1bP1$r2 m\x1b\\", "\x1bP1$rx q\x1b\\"})
        EXPECT_EQ(style(no_style), -1) << no_style + 1;
    const std::optional<Answer> secondary = ReadAnswer("\x1b[>65;7006;1c");
    ASSERT_TRUE(secondary && std::holds_alternative<SecondaryAnswer>(*secondary));
    EXPECT_EQ(std::get<SecondaryAnswer>(*secondary).parameters, (std::vector<int>{65, 7006, 1}));
    const std::optional<Answer> mode = ReadAnswer("\x1b[?13;1$y");
    ASSERT_TRUE(mode && std::holds_alternative<ModeAnswer>(*mode));
    EXPECT_EQ(std::get<ModeAnswer>(*mode).mode, 13);
    EXPECT_EQ(std::get<ModeAnswer>(*mode).value, 1);
    for (const char* fence : {"\x1b[?6c", "\x1b[?62;c", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"}) {
        const std::optional<Answer> answer = ReadAnswer(fence);
        EXPECT_TRUE(answer && std::holds_alternative<Fence>(*answer)) << fence + 1;
    }
    const std::optional<Answer> colour = ReadAnswer("\x1b]12;rgb:0000/ffff/0000\a");
    ASSERT_TRUE(colour && std::holds_alternative<ColourAnswer>(*colour));
    EXPECT_EQ(std::get<ColourAnswer>(*colour), (ColourAnswer{kCursorSlot, {0, 65535, 0}}));
    for (const char* nothing : {"\x1b[>x;1c", "\x1b[?13$y", "\x1b]11;rgb:0/0/0\a", "\x1bP0+r5373\x1b\\"})
        EXPECT_FALSE(ReadAnswer(nothing)) << nothing + 1;
}

// Each wait ends at its fence, or at kAnswerWait where nothing answers;
// every entry asks again what the cursor is, and forgets the old answers.
TEST(TerminalQuestions, EachWaitEndsAtItsFenceOrItsTime) {
    using Clock = TerminalQuestions::Clock;
    const Clock::time_point start = Clock::now();
    TerminalQuestions silent("xterm-256color");
    EXPECT_EQ(silent.Begin(start), IdentityQuestions());
    std::string more;
    EXPECT_FALSE(silent.Expire(start + TerminalQuestions::kAnswerWait / 2, more));
    EXPECT_FALSE(silent.Settled());
    EXPECT_EQ(silent.Deadline(), start + TerminalQuestions::kAnswerWait);
    EXPECT_TRUE(silent.Expire(start + TerminalQuestions::kAnswerWait, more));
    EXPECT_EQ(more, "");
    EXPECT_FALSE(silent.Deadline());
    EXPECT_EQ(silent.Begin(start), "");  // told by TERM alone: nothing more is ever asked
    EXPECT_TRUE(silent.Settled());

    TerminalQuestions xterm("xterm-256color");
    xterm.Begin(start);
    xterm.Take(VersionAnswer{"XTerm(379)"}, start, more);
    EXPECT_FALSE(xterm.Take(Fence{}, start, more));
    EXPECT_EQ(more, CursorQuestions(*xterm.chosen().profile));
    xterm.Take(StyleAnswer{4}, start, more);
    EXPECT_TRUE(xterm.Take(Fence{}, start, more));
    EXPECT_EQ(xterm.cursor().style, 4);
    // Back after Ctrl-Z: asked again; an answer that does not come is not the old one.
    EXPECT_EQ(xterm.Begin(start), CursorQuestions(*xterm.chosen().profile));
    EXPECT_FALSE(xterm.cursor().style);
    EXPECT_TRUE(xterm.Expire(start + TerminalQuestions::kAnswerWait, more));
    EXPECT_FALSE(xterm.cursor().style);
    EXPECT_FALSE(xterm.Take(Fence{}, start, more));  // a fence late for its wait changes nothing
}

// The writer drives each terminal's cursor as the table says: changed only
// where the user's own is given back on every way out, as the terminal
// answered it was, or by what it keeps itself.
TEST(TerminalProfiles, CursorChangedOnlyWhereItCanBeGivenBack) {
    for (const TerminalRow& row : kTerminalRows) {
        const TermCaps caps = Caps(row.term);
        const CursorPlan plan = PlanFor(row, caps);
        EXPECT_EQ(plan.keep, row.keep) << row.label;
        EXPECT_EQ(plan.back, row.back) << row.label;
        EXPECT_EQ(plan.colour_back, row.colour_back) << row.label;
        ScreenWriter w(caps, RenderOptions{ColourMode::k256, true}, plan);
        Screen screen;
        const CursorState cursor{6, 40, true, 6, 7}, block{6, 40, true, 0, 7}, hidden{6, 40, false, 0, 7};
        w.Update(screen, cursor);
        EXPECT_EQ(w.Update(screen, block), row.block) << row.label;
        EXPECT_EQ(w.Update(screen, hidden), row.hide) << row.label;
        EXPECT_EQ(w.Update(screen, cursor), row.show) << row.label;
        EXPECT_TRUE(w.ResetSequence().ends_with(std::string(row.back) + row.colour_back + plan.show_back)) << row.label;
    }
}

// kitty answers its configured cursor as style 1, which is given back as
// style 0 (that cursor), and a blinking block it was set to as 0.
TEST(TerminalProfiles, KittysConfiguredCursorComesBackAsItself) {
    const TermCaps caps = Caps("xterm-kitty");
    const TerminalProfile& kitty = *ChooseProfile({"kitty(0.26.5)", {}}, "xterm-kitty").profile;
    const std::pair<int, const char*> cases[] = {{1, "\x1b[0 q"}, {0, "\x1b[1 q"}, {4, "\x1b[4 q"}, {6, "\x1b[6 q"}};
    for (const auto& [answered, back] : cases) {
        CursorAnswers answers;
        answers.style = answered;
        EXPECT_EQ(PlanCursor(kitty, caps, answers).back, back) << answered;
    }
}

// The PC's cursor has the colour of the text under it. Where the terminal
// draws the text under a coloured cursor readable, the cursor gets the
// colour the terminal answered it shows that text in (asked once per
// colour), set only when it changes, again after a way out, and the user's
// given back on every way out; elsewhere no colour is asked or set.
TEST(TerminalProfiles, CursorColourOnlyWhereTheTextUnderItStaysReadable) {
    const Rgb black{0, 0, 0}, white{65535, 65535, 65535};
    for (const TerminalRow& row : kTerminalRows) {
        ScreenWriter w = WriterFor(row, RenderOptions{ColourMode::k16, true});
        Screen screen;
        screen.WriteCells(6, 40, "          ", 0x70);  // black on grey, as a field
        screen.WriteCells(8, 40, "x", 0x1F);            // bright white on blue
        CursorState cursor{6, 40, true, 6, 7};
        const std::string ask_black = PaletteQuestion(0), ask_white = PaletteQuestion(15);
        const std::string set_black = SetCursorColour(CursorColourFor(black, w.cursor_plan().cursor_text));
        const std::string set_white = SetCursorColour(CursorColourFor(white, w.cursor_plan().cursor_text));
        // What is written at each step, the palette's questions after it.
        const auto update = [&] {
            const std::string written = w.Update(screen, cursor);
            return written + w.TakeQuestions();
        };
        // Each step in turn, on the same writer, and what it writes: exactly
        // `is`, or ending with `ends`, or holding `holds`; never `not_with`.
        struct Step {
            const char* what;
            std::function<std::string()> act;
            std::optional<std::string> is = std::nullopt;
            std::string ends = "";
            std::string holds = "";
            std::string not_with = "";
        };
        const Step steps[] = {
            {.what = "on the field, black is asked", .act = update, .ends = ask_black},
            {.what = "before the answer, nothing", .act = update, .is = ""},
            {.what = "the answer sets black", .act = [&] { w.LearnColour(0, black); return update(); }, .is = set_black},
            {.what = "a typed character, no colour",
             .act = [&] { screen.WriteCells(6, 40, "1", 0x70); cursor.column = 41; return update(); },
             .ends = "1", .not_with = "\x1b]"},
            {.what = "on white, white is asked and none set",
             .act = [&] { cursor = {8, 40, true, 6, 7}; return update(); }, .ends = ask_white, .not_with = "\x1b]12;"},
            {.what = "its answer sets white", .act = [&] { w.LearnColour(15, white); return update(); }, .is = set_white},
            {.what = "the field again sets black", .act = [&] { cursor = {6, 42, true, 6, 7}; return update(); },
             .ends = set_black},
            {.what = "a way out gives the user's back", .act = [&] { return w.ResetSequence(); },
             .holds = row.colour_back},
            {.what = "back in, black again without asking", .act = [&] { w.Invalidate(); return update(); },
             .ends = set_black, .not_with = "\x1b]4;"},
        };
        for (const Step& step : steps) {
            const std::string out = step.act();
            const std::string where = std::string(row.label) + ": " + step.what;
            if (*row.colour_back == '\0') {
                EXPECT_EQ(out.find("\x1b]"), std::string::npos) << where;
                continue;
            }
            if (step.is) {
                EXPECT_EQ(out, *step.is) << where;
            }
            EXPECT_TRUE(out.ends_with(step.ends)) << where;
            EXPECT_NE(out.find(step.holds), std::string::npos) << where;
            if (!step.not_with.empty()) {
                EXPECT_EQ(out.find(step.not_with), std::string::npos) << where;
            }
        }
    }
}

// xterm under reverse video shows a cursor colour that is exactly its
// default background or foreground as the other one: the field's black
// came out white. A colour one step of 255 towards the middle is shown as
// it is.
TEST(Palette, CursorColoursAreOneStepOffTheAnswer) {
    const std::pair<Rgb, Rgb> cases[] = {
        {{0, 0, 0}, {0x0101, 0x0101, 0x0101}},
        {{0xe5e5, 0xe5e5, 0xe5e5}, {0xe4e4, 0xe4e4, 0xe4e4}},
        {{0xffff, 0xffff, 0xffff}, {0xfefe, 0xfefe, 0xfefe}},
        {{0, 0x8888, 0xffff}, {0x0101, 0x8787, 0xfefe}},
        {{0xcd00, 0, 0xcd00}, {0xcbcb, 0x0101, 0xcbcb}},
    };
    for (const auto& [text, cursor] : cases) EXPECT_EQ(RgbText(CursorColourFor(text)), RgbText(cursor));
}

// Where the terminal draws the text under its cursor in a fixed colour
// (kitty's near-black), the cursor is changed just enough for that text to
// read on it at 4.5:1: the field's black becomes a grey that still stands
// out on the field's light grey; a colour that reads already stays.
TEST(Palette, CursorLiftedUntilTheTerminalsOwnTextReadsOnIt) {
    const Rgb kitty_text{0x1111, 0x1111, 0x1111}, field{0xdddd, 0xdddd, 0xdddd};
    const Rgb grey = CursorColourFor({0, 0, 0}, kitty_text);
    EXPECT_GE(ContrastRatio(grey, kitty_text), 4.5);
    EXPECT_LT(ContrastRatio(grey, kitty_text), 4.6);
    EXPECT_GT(ContrastRatio(grey, field), 3.0);
    EXPECT_EQ(CursorColourFor({0xffff, 0xffff, 0xffff}, kitty_text), CursorColourFor({0xffff, 0xffff, 0xffff}));
    // Text drawn light under the cursor: the cursor darkened instead.
    const Rgb light_text{0xeeee, 0xeeee, 0xeeee};
    const Rgb dark = CursorColourFor({0xdddd, 0xdddd, 0xdddd}, light_text);
    EXPECT_GE(ContrastRatio(dark, light_text), 4.5);
    EXPECT_LT(dark.red, 0xdddd);
}

}  // namespace
}  // namespace varo
