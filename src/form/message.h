// The message line, the yes/no question, the beep, the cursor's modes and waiting for a key.
#pragma once

#include <string_view>

#include "console/console.h"
#include "form/editing_state.h"

namespace varo {

inline constexpr int kMessageRow = 10;

void Beep(FormIo& io);
void SetCursorMode(FormIo& io, CursorStyle mode);
void ToggleInsert(FormIo& io);
void ShowMessage(FormIo& io, std::string_view text);
void ShowError(FormIo& io, std::string_view text);
bool AskYesNo(FormIo& io, std::string_view question);
void ReadCursorShape(FormIo& io, int& start, int& stop);
// The next key; the outcome of work beside the form that comes meanwhile
// is shown on the message line, cleared by the next key as messages are.
KeyCode WaitKey(FormIo& io);
// Blanks rows top..bottom, columns left..right in colour 7 on 0.
void ClearRegion(FormIo& io, int top, int left, int bottom, int right);

inline constexpr std::string_view kAbortQuestion = "[Esc] Pressed abort (Y/N)?";

}  // namespace varo
