#pragma once

#include <string_view>

#include "app/form_state.h"
#include "console/console.h"
#include "form/editing_state.h"

namespace varo {

inline constexpr std::string_view kTitle = "Varo/Helnix V4.0";

// Everything the running program owns besides the console.
struct Program {
    explicit Program(Console& c) : console(c) {}
    FormIo io() { return FormIo{console, edit}; }

    Console& console;
    EditingState edit;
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
int RunProgram(Console& console);
int RunProgram(Program& p);
int EndProgram(Program& p);

}  // namespace varo
