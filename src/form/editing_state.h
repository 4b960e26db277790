// The editing state the field editors and the message line share, and what they work on.
#pragma once

#include "console/console.h"

namespace varo {

enum class CursorStyle { kHidden = 0, kNormal = 1, kBlock = 2 };

// The editing state the two field editors and the message line share.
struct EditingState {
    int CursorCol = 0;       // 1-based position in the text of the next typed character
    bool InsertOn = false;   // insert mode, kept from field to field
    int FieldFg = 0;         // colours the message routines return to
    int FieldBg = 0;
    bool MessageShown = false;  // the message line holds a text of ShowMessage
    CursorStyle CursorMode = CursorStyle::kHidden;  // the mode last set
    int NormalCursorStart = 0;
    int NormalCursorStop = 0;
};

// What the form's operations work on: the console and the shared state.
struct FormIo {
    Console& console;
    EditingState& state;
};

}  // namespace varo
