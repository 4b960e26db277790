#pragma once

#include <string_view>

#include "console/console.h"

namespace varo {

// The editing state the two field editors and the message line share.
struct EditingState {
    int CursorCol = 0;       // 1-based position in the text of the next typed character
    bool InsertOn = false;   // insert mode, kept from field to field
    int FieldFg = 0;         // colours the message routines return to
    int FieldBg = 0;
    bool MessageShown = false;  // the message line holds a text of ShowMessage
    int CursorMode = 0;         // 0 hidden, 1 normal, 2 block; any value last set
    int NormalCursorStart = 0;
    int NormalCursorStop = 0;
};

// What the form's operations work on: the console and the shared state.
struct FormIo {
    Console& console;
    EditingState& state;
};

inline constexpr int kMessageRow = 10;

void Beep(FormIo& io);
void SetCursorMode(FormIo& io, int mode);
void ToggleInsert(FormIo& io);
void ShowMessage(FormIo& io, std::string_view text);
void ShowError(FormIo& io, std::string_view text);
bool AskYesNo(FormIo& io, std::string_view question);
void ReadCursorShape(FormIo& io, int& start, int& stop);
KeyCode WaitKey(FormIo& io);
// Blanks rows top..bottom, columns left..right in colour 7 on 0.
void ClearRegion(FormIo& io, int top, int left, int bottom, int right);

inline constexpr std::string_view kAbortQuestion = "[Esc] Pressed abort (Y/N)?";

}  // namespace varo
