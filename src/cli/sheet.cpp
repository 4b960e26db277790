/*
 * Turns a channel request into the settings screen as text, without a live display. The request is
 * judged first, and a refused one returns exit code 1 with its explanation before anything is
 * drawn. An accepted one fills the form of a program running on a picture backend, whose screen is
 * then read back cell by cell. The same cell reader serves printing.
 */
#include "cli/sheet.h"

#include "app/program.h"
#include "cli/shown.h"
#include "console/cp437.h"
#include "console/picture_backend.h"
#include "radio/channel.h"
#include "radio/frequency.h"
#include "radio/pair.h"
#include "radio/readback.h"

namespace varo {

std::string ScreenText(const Screen& screen, bool ascii) {
    std::string out;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const std::uint8_t ch = screen.At(row, column).ch;
            if (ascii) out += Cp437ToAscii(ch);
            else AppendUtf8(out, Cp437ToUnicode(ch));
        }
        // Each row keeps its full width, trailing blanks included, and the last one ends in a line
        // break too.
        out += '\n';
    }
    return out;
}

namespace {

// A refusal of the pair names each frequency that was given: 150 and 160 start the line with
// "transmit 150, receive 160: ", while an empty receive field leaves just the transmit part.
std::string ExplainRefusal(const ChannelResult& channel, std::string_view tx, std::string_view rx) {
    std::string where;
    if (channel.refused == ChannelPart::kTx || (channel.refused == ChannelPart::kPair && !tx.empty()))
        where = "transmit " + Shown(tx);
    if (channel.refused == ChannelPart::kRx || (channel.refused == ChannelPart::kPair && !rx.empty()))
        where += (where.empty() ? "receive " : ", receive ") + Shown(rx);
    std::string line = where + ": " + std::string(channel.status.text());
    if (channel.status.AboutBands()) {
        line += " (" + BandsText(channel.group) + " for " + std::string(ModelDesignator(channel.slot)) + ")";
    }
    return line;
}

std::vector<std::string> WarningLines(const ChannelResult& channel) {
    ChannelWarnings found = RasterWarnings(channel);
    std::vector<std::string> lines{std::move(found.tx), std::move(found.rx)};
    // A frequency without a warning leaves an empty string, dropped here; transmit still comes
    // before receive.
    std::erase(lines, std::string());
    return lines;
}

}  // namespace

SheetResult RenderSettingsSheet(int slot, std::string_view tx, std::string_view rx, bool ascii) {
    const ChannelResult channel = EvaluateChannel(std::to_string(slot), tx, rx);
    if (!channel.status.accepted())
        return {1, {}, std::string(channel.status.text()), ExplainRefusal(channel, tx, rx), {}};
    PictureBackend picture;
    Console console(picture);
    Program program(console);
    StartUp(program);
    FormState& form = program.form;
    form.ModelNo = channel.slot;
    form.GroupNo = channel.group;
    form.TxFreq = channel.tx;
    form.RxFreq = channel.rx;
    // The fields are shown from the text as given, while the form above holds the evaluated
    // values.
    ShowFieldsAtRest(program, tx, rx);
    DrawSettings(program);
    return {0, ScreenText(console.screen(), ascii), {}, {}, WarningLines(channel)};
}

}  // namespace varo
