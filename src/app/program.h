// The running program: what it owns, and its screens' entry points.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/form_state.h"
#include "console/console.h"
#include "form/editing_state.h"

namespace varo {

inline constexpr std::string_view kTitle = "Varo/Helnix V4.0";

// A print running beside the screen: keys keep their effect meanwhile.
// Its outcome says where the print went, or why it did not.
using PrintJob = WorkBeside;

// Starts sending the screen (as it is now) to the printer. `ended` is
// called once, from any thread, when the print's outcome comes; not for an
// outcome there at once (nothing could be started).
using ScreenPrinter = std::function<std::unique_ptr<PrintJob>(const Screen&, std::function<void()> ended)>;

// Everything the running program owns besides the console.
struct Program {
    explicit Program(Console& c, ScreenPrinter printer = {}) : console(c), print_screen(std::move(printer)) {}
    FormIo io() { return FormIo{console, edit}; }

    Console& console;
    // The settings screen's print key, as the PC's print-screen key was;
    // without one that key is refused as any other.
    ScreenPrinter print_screen;
    EditingState edit;  // holds the print while it runs
    FormState form;
};

void StartUp(Program& p);
void DrawMainScreen(Program& p);
void ShowInstructions(Program& p);

// Runs the three fields until Esc is confirmed (false) or an accepted pair
// asks for the settings (true).
bool RunForm(Program& p);
// The three fields at rest as the form leaves them, showing the form's
// model and the two frequency texts.
void ShowFieldsAtRest(Program& p, std::string_view tx_text, std::string_view rx_text);

enum class SettingsResult { kSpace, kEsc };
SettingsResult ShowSettings(Program& p);
// Draws the settings panel for the form's state, without waiting.
void DrawSettings(Program& p);

// The whole program: start-up, then form and settings in turn until Esc.
// Returns the exit code.
int RunProgram(Console& console, ScreenPrinter printer = {});
int RunProgram(Program& p);
int EndProgram(Program& p);

}  // namespace varo
