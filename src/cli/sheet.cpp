#include "cli/sheet.h"

#include "app/program.h"
#include "console/cp437.h"
#include "console/picture_backend.h"
#include "radio/channel.h"

namespace varo {

std::string ScreenText(const Screen& screen, bool ascii) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const std::uint8_t ch = screen.At(row, column).ch;
            if (ascii) out += Cp437ToAscii(ch);
            else AppendUtf8(out, Cp437ToUnicode(ch));
        }
        out += '\n';
    }
    return out;
}

SheetResult RenderSettingsSheet(int slot, std::string_view tx, std::string_view rx, bool ascii) {
    const ChannelResult channel = EvaluateChannel(std::to_string(slot), tx, rx);
    if (!channel.status.empty()) return {1, {}, std::string(channel.status)};
    PictureBackend picture;
    Console console(picture);
    Program program(console);
    StartUp(program);
    FormState& form = program.form;
    form.ModelNo = channel.slot;
    form.GroupNo = channel.group;
    form.TxFreq = channel.tx;
    form.RxFreq = channel.rx;
    ShowFieldsAtRest(program, tx, rx);
    DrawSettings(program);
    return {0, ScreenText(console.screen(), ascii), {}};
}

}  // namespace varo
