#include "app/sheet.h"

#include <vector>

#include "app/program.h"
#include "console/cp437.h"
#include "console/script_backend.h"
#include "form/keys.h"
#include "form/text.h"
#include "radio/channel.h"

namespace varo {
namespace {

void AppendAscii(std::string& out, std::uint8_t ch) {
    switch (ch) {
        case 0xC4: out += '-'; return;
        case 0xCD: out += '='; return;
        case 0xB3: case 0xBA: out += '|'; return;
        default: break;
    }
    const NarrowGlyph g = Cp437ToNarrow(ch);
    out += g.line_drawing ? '+' : g.ch;
}

std::vector<KeyCode> FormKeys(int slot, std::string_view tx, std::string_view rx) {
    std::vector<KeyCode> keys(static_cast<std::size_t>(slot - 1), KeyCode(KeyRight));
    keys.emplace_back(KeyEnter);
    for (std::string_view text : {tx, rx}) {
        for (char ch : text) keys.emplace_back(1, ch);
        keys.emplace_back(KeyEnter);
    }
    return keys;
}

}  // namespace

std::string ScreenText(const Screen& screen, bool ascii) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const std::uint8_t ch = screen.At(row, column).ch;
            if (ascii) AppendAscii(out, ch);
            else AppendUtf8(out, Cp437ToUnicode(ch));
        }
        out += '\n';
    }
    return out;
}

SheetResult RenderSettingsSheet(int slot, std::string_view tx, std::string_view rx, bool ascii) {
    // A text the field would not let be typed is refused as the field refuses it.
    for (std::string_view text : {tx, rx})
        if (const FrequencyField field = CheckFrequencyField(text); !field.error.empty())
            return {1, {}, std::string(field.error)};
    ScriptBackend keyboard(FormKeys(slot, tx, rx));
    Console console(keyboard);
    Program program(console);
    try {
        StartUp(program);
        if (RunForm(program)) {
            DrawSettings(program);
            return {0, ScreenText(console.screen(), ascii), {}};
        }
    } catch (const SessionEnd&) {
        // The keys ran out on the form: it refused the pair and went back.
    }
    const std::string message = console.screen().RowText(10).substr(1, 78);
    const std::size_t first = message.find_first_not_of(' ');
    return {1, {}, first == std::string::npos ? std::string() : TrimRight(message.substr(first))};
}

}  // namespace varo
