// The whole program's course: start-up, form and settings in turn, the end.
#include "app/program.h"

namespace varo {

// Esc ends a print still running with the program.
int EndProgram(Program& p) {
    p.edit.WorkUnderway.reset();
    p.console.ClearScreen();
    return 0;
}

int RunProgram(Console& console, ScreenPrinter printer) {
    Program p(console, std::move(printer));
    return RunProgram(p);
}

int RunProgram(Program& p) {
    StartUp(p);
    while (RunForm(p) && ShowSettings(p) == SettingsResult::kSpace) {
    }
    return EndProgram(p);
}

}  // namespace varo
