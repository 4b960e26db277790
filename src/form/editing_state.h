// The state the form's editors and its message line share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/console.h"

namespace varo {

// Work going on beside the form (a print), which never holds the keys: its
// outcome, once it has one, is shown where the user is. Destroying it
// gives the work up, stopping what has not ended.
class WorkBeside {
public:
    virtual ~WorkBeside() = default;
    // How it ended, in the screen's code page, once it has; nothing while
    // it runs. When it ends it wakes the console's key wait.
    virtual std::optional<std::string> Outcome() = 0;
    // What is said of it while it runs.
    virtual std::string Underway() const = 0;
};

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
    // Work beside the form whose outcome is still to be shown.
    std::unique_ptr<WorkBeside> WorkUnderway;
};

// What the form's operations work on: the console and the shared state.
struct FormIo {
    Console& console;
    EditingState& state;
};

}  // namespace varo
