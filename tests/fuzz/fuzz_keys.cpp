// Runs the whole program on the scripted keyboard with any key script and
// checks, at every wait for a key, what must always hold: the cursor on the
// screen, the fixed parts of the screen as drawn, the form's state within
// its ranges, and every frequency shown being the one stored.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/picture_backend.h"
#include "console/script_backend.h"
#include "form/text.h"
#include "radio/frequency.h"

namespace varo {
namespace {

// Keys past this count are dropped, so one long input cannot make a run, which is checked at every
// wait, arbitrarily slow.
constexpr std::size_t kMaxKeys = 2000;

// Bytes below 0x80 are themselves; the others pick an extended key.
std::vector<KeyCode> KeysFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<KeyCode> keys;
    for (std::size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
        const std::uint8_t b = data[i];
        // The table has one extra slot: a remainder equal to kPcKeys.size() picks no entry and
        // becomes kUnknownKey. Byte 0x80 gives 0, the first entry, and higher bytes wrap round the
        // table. Below 0x80 the unsigned subtraction wraps, but pick is not read there.
        const std::size_t pick = (b - 0x80u) % (kPcKeys.size() + 1);
        if (b == 0) keys.push_back(kUnknownKey);
        else if (b < 0x80) keys.emplace_back(1, static_cast<char>(b));
        else keys.emplace_back(pick < kPcKeys.size() ? KeyCode(kPcKeys[pick].code) : kUnknownKey);
    }
    return keys;
}

// Aborts so that the fuzzer records the input as a crash. Row and column stay 0 where the broken
// rule has no place on the screen.
[[noreturn]] void Broken(const char* what, int row = 0, int column = 0) {
    std::fprintf(stderr, "invariant broken: %s (row %d, column %d)\n", what, row, column);
    std::abort();
}

void Expect(bool holds, const char* what, int row = 0, int column = 0) {
    if (!holds) Broken(what, row, column);
}

// The reference picture, drawn by the program's own start-up code on a separate console. It is
// built on the first call and shared by all later inputs, so nothing in it may depend on the keys.
const Screen& MainScreen() {
    static const Screen picture = [] {
        PictureBackend none;
        Console console(none);
        Program p(console);
        StartUp(p);
        ShowInstructions(p);
        return console.screen();
    }();
    return picture;
}

// Draws the panel afresh for the given form. The form is set after StartUp, so that DrawSettings
// works from exactly this state.
Screen SettingsScreen(const FormState& form) {
    PictureBackend none;
    Console console(none);
    Program p(console);
    StartUp(p);
    p.form = form;
    DrawSettings(p);
    return console.screen();
}

// The same on a screen: a blank differs only by its background.
bool SameLook(const Cell& a, const Cell& b) {
    if (a.ch != b.ch) return false;
    // Mask 0x70 keeps the background bits: blanks with attributes 0x07 and 0x0F match, while 0x07
    // and 0x17 do not.
    return a.ch == ' ' ? (a.attr & 0x70) == (b.attr & 0x70) : a.attr == b.attr;
}

void ExpectCells(const Screen& live, const Screen& want, int row, int from, int to, const char* what) {
    for (int c = from; c <= to; ++c) Expect(SameLook(live.At(row, c), want.At(row, c)), what, row, c);
}

// Cells the form may change within rows 1 to 8, which the comparison with the main picture must
// skip.
bool InField(int row, int column) {
    return (row == 5 && column >= 39 && column <= 60) || ((row == 6 || row == 7) && column >= 39 && column <= 48);
}

void ExpectShownFrequency(const Screen& s, int row, FreqCount stored) {
    // substr counts from 0, so this takes columns 40 to 47, leaving out the field's outer cells 39
    // and 48. An entirely blank field reaches the parser as empty text.
    const std::string shown = TrimRight(s.RowText(row).substr(39, 8));
    const std::size_t first = shown.find_first_not_of(' ');
    const FreqText parsed = ParseFrequencyText(first == std::string::npos ? "" : shown.substr(first));
    Expect(parsed.error.accepted() && parsed.value == stored, "a shown frequency differs from the stored one", row, 40);
}

// The ranges are checked first, because the later checks pass ModelNo, GroupNo and the whole form
// on to lookups and drawing.
void CheckInvariants(const Program& p, const Screen& s, const CursorState& cursor) {
    const FormState& f = p.form;
    const EditingState& e = p.edit;
    Expect(cursor.row >= 1 && cursor.row <= kRows && cursor.column >= 1 && cursor.column <= kColumns, "cursor off the screen");
    Expect(f.FieldNo >= 1 && f.FieldNo <= 3, "FieldNo out of range");
    Expect(f.ModelNo >= 1 && f.ModelNo <= kOfferedSlots, "ModelNo out of range");
    Expect(f.GroupNo >= 0 && f.GroupNo <= kGroups, "GroupNo out of range");
    // While field 1 is current, the group may differ from that of the model, so the two are
    // compared only in the other fields.
    if (f.FieldNo != 1) Expect(f.GroupNo == ModelCatalogue::GroupOfSlot(f.ModelNo), "GroupNo not the model's group");
    Expect(e.CursorCol >= 0 && e.CursorCol <= 61, "CursorCol out of range");
    for (FreqCount freq : {f.TxFreq, f.RxFreq}) Expect(freq >= 0 && freq <= 999999999999.0, "frequency out of range");
    for (int band : {f.TxBand, f.RxBand}) Expect(band >= 0 && band <= 2, "band out of range");
    // A band is tied to its frequency only once there is both a nonzero frequency and a group;
    // otherwise just its range is checked.
    if (f.TxFreq != 0 && f.GroupNo != 0) Expect(f.TxBand == FindBand(f.GroupNo, f.TxFreq), "TxBand not the range of TxFreq");
    if (f.RxFreq != 0 && f.GroupNo != 0) Expect(f.RxBand == FindBand(f.GroupNo, f.RxFreq), "RxBand not the range of RxFreq");

    const Screen& main = MainScreen();
    for (int row = 1; row <= 8; ++row)
        for (int c = 1; c <= kColumns; ++c)
            if (!InField(row, c)) Expect(SameLook(s.At(row, c), main.At(row, c)), "the top of the screen changed", row, c);

    // This single cell tells which of the two screens is up, and so which picture rows 9 and below
    // must match.
    const bool settings = s.At(18, 40).ch == 0xC2;
    if (settings) {
        const Screen want = SettingsScreen(f);
        for (int row = 9; row <= kRows; ++row) ExpectCells(s, want, row, 1, kColumns, "settings panel not as drawn");
        Expect(!cursor.visible, "cursor shown on the settings screen");
    } else {
        // Rows 10, 22 and 23 are left out because the form writes in them; only their first and
        // last columns are compared below.
        for (int row : {9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25})
            ExpectCells(s, main, row, 1, kColumns, "the form wrote outside its rows");
        for (int row : {10, 22, 23}) {
            ExpectCells(s, main, row, 1, 1, "the frame's edge changed");
            ExpectCells(s, main, row, kColumns, kColumns, "the frame's edge changed");
        }
    }
    // A field being edited shows its text; every other shows the stored value.
    const bool editing_tx = !settings && f.FieldNo == 2;
    // On the settings screen neither field counts as being edited, so both frequencies are checked
    // there, whatever FieldNo says.
    const bool editing_rx = !settings && f.FieldNo == 3;
    if (!editing_tx) ExpectShownFrequency(s, 6, f.TxFreq);
    if (!editing_rx) ExpectShownFrequency(s, 7, f.RxFreq);
}

}  // namespace
}  // namespace varo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varo;
    ScriptBackend keyboard(KeysFrom(data, size));
    Console console(keyboard);
    Program program(console);
    // Set before the run starts, so that the first wait is checked too. The callback holds a
    // reference to program and reads its live state.
    keyboard.OnWait([&program](const Screen& s, const CursorState& c) { CheckInvariants(program, s, c); });
    int code = -1;
    try {
        // A session ends either by returning its exit code or by throwing SessionEnd with one;
        // both ways meet the same checks below.
        code = RunProgram(program);
    } catch (const SessionEnd& end) {
        code = end.exit_code;
    }
    Expect(code == 0 || code == kScriptEndedExitCode, "unexpected exit code");
    // Only an exit with code 0 must leave the screen blank; a script that ends midway may leave a
    // picture standing.
    if (code == 0)
        for (int row = 1; row <= kRows; ++row)
            Expect(console.screen().RowText(row) == std::string(kColumns, ' '), "the screen is not blank at the end", row);
    return 0;
}
