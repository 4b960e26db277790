// The program's flow: start-up, then form and settings in turn until the user ends.
#include "app/program.h"

namespace varo {

int EndProgram(Program& p) {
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
