// The form's message line, its question, the tone, the cursor's modes and the key wait.
#include "form/message.h"

#include <algorithm>
#include <cctype>

#include "form/colours.h"
#include "form/keys.h"
#include "form/text.h"

namespace varo {

namespace {
// The message line: the frame's inside, columns 2 to 79.
constexpr int kMessageColumn = 2;
constexpr int kMessageWidth = kColumns - 2;
}

void Beep(FormIo& io) { io.console.Tone(1000, 1); }

void SetCursorMode(FormIo& io, CursorStyle mode) {
    switch (mode) {
        case CursorStyle::kHidden: io.console.Locate({}, {}, false); break;
        case CursorStyle::kNormal:
            io.console.Locate({}, {}, true, io.state.NormalCursorStart, io.state.NormalCursorStop);
            break;
        case CursorStyle::kBlock: io.console.Locate({}, {}, true, 1, 31); break;
    }
    io.state.CursorMode = mode;
}

void ToggleInsert(FormIo& io) {
    io.state.InsertOn = !io.state.InsertOn;
    SetCursorMode(io, io.state.InsertOn ? CursorStyle::kBlock : CursorStyle::kNormal);
}

void ShowMessage(FormIo& io, std::string_view text) {
    if (text.empty() && !io.state.MessageShown) return;
    text = text.substr(0, kMessageWidth);
    Console& c = io.console;
    const int row = c.CursorRow();
    const int column = c.CursorColumn();
    c.SetColour(kMessageColours.fg, kMessageColours.bg);
    c.Locate(kMessageRow, kMessageColumn, false);
    c.PutText(std::string((kMessageWidth - text.size()) / 2, ' '));
    c.PutText(text);
    c.PutText(std::string(static_cast<std::size_t>(std::max(0, kColumns - c.CursorColumn())), ' '));
    c.Locate(row, column);
    c.SetColour(io.state.FieldFg, io.state.FieldBg);
    SetCursorMode(io, io.state.CursorMode);
    io.state.MessageShown = !text.empty();
}

void ShowError(FormIo& io, std::string_view text) {
    Beep(io);
    ShowMessage(io, "");
    Console& c = io.console;
    c.Locate(kMessageRow, kMessageColumn, false);
    c.SetColour(kMessageColours.fg, kMessageColours.bg);
    c.PutText(CentreText(text, kMessageWidth));
    c.SetColour(io.state.FieldFg, io.state.FieldBg);
    SetCursorMode(io, io.state.CursorMode);
}

bool AskYesNo(FormIo& io, std::string_view question) {
    Console& c = io.console;
    const int row = c.CursorRow();
    const int column = c.CursorColumn();
    const CursorStyle mode = io.state.CursorMode;
    SetCursorMode(io, CursorStyle::kHidden);
    ShowMessage(io, question);
    while (!c.ReadKey().empty()) {
    }
    KeyCode key;
    for (;;) {
        // The question keeps the message line: an outcome that comes
        // meanwhile is shown once it is answered.
        key = c.NextKey();
        if (key.size() == 1) {
            key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
            if (key == "Y" || key == "N" || key == KeyEsc) break;
        }
        Beep(io);
    }
    ShowMessage(io, "");
    SetCursorMode(io, mode);
    c.Locate(row, column);
    c.SetColour(io.state.FieldFg, io.state.FieldBg);
    return key == "Y";
}

void ReadCursorShape(FormIo& io, int& start, int& stop) {
    io.console.Locate({}, {}, true);
    const auto [first, last] = io.console.ReadCursorLines();
    start = std::min(first, 31);
    stop = std::min(last, 31);
    SetCursorMode(io, io.state.CursorMode);
}

namespace {

void ShowOutcomeOfWorkBeside(FormIo& io) {
    std::unique_ptr<WorkBeside>& work = io.state.WorkUnderway;
    if (!work) return;
    const std::optional<std::string> outcome = work->Outcome();
    if (!outcome) return;
    work.reset();
    ShowMessage(io, *outcome);
}

}  // namespace

KeyCode WaitKey(FormIo& io) {
    for (;;) {
        ShowOutcomeOfWorkBeside(io);
        KeyCode key = io.console.NextKeyOrWake();
        if (!key.empty()) return key;
    }
}

void ClearRegion(FormIo& io, int top, int left, int bottom, int right) {
    io.console.BlankRegion(top, left, bottom, right, kClearedAttribute);
}

}  // namespace varo
