#pragma once

// Whole screens as a person sees them, one line a row: the program tests
// compare the cells with them, the end-to-end tests the terminal.
#include <string>
#include <string_view>

namespace varo::screens {

// The screens as a person sees them.
inline constexpr std::string_view kTypicalSettingsScreen = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               Varo/Helnix V4.0                               ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║                              Model:  L330      VHF HiBand                    ║
║                 Transmit Frequency:  171.4875  Khz                           ║
║                  Receive Frequency:  166.6875  Khz                           ║
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                 INSTRUCTIONS                                 ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║                The codes displayed below are diode links cut.                ║
║                                                                              ║
║     [PrtSc]  Print the settings.  Please make sure the printer is setup.     ║
║     [Esc]    Exit the program     [SPACE] Change the specifications.         ║
║                                                                              ║
╟──────────────────────────────────────┬───────────────────────────────────────╢
║          Transmit Settings           │  Receive Settings (-21.4 MHz I.F.)    ║
╟──────────────────────────────────────┼───────────────────────────────────────╢
║                                      │                                       ║
║          N9 N7 N5 N3 N2 N0           │              N9 N6 N2 N0              ║
║          A5 A2 A1                    │              A2 A1                    ║
║                                      │                                       ║
╚══════════════════════════════════════╧═══════════════════════════════════════╝
)";

inline constexpr std::string_view kModelFieldScreen = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               Varo/Helnix V4.0                               ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║                              Model:  L310      Low Band                      ║
║                 Transmit Frequency:            Khz                           ║
║                  Receive Frequency:            Khz                           ║
║                                                                              ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                 INSTRUCTIONS                                 ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║     *  To change the above specifications use the up and down arrow keys     ║
║        to select the specifications and change the value.                    ║
║     *  To display the settings press [RETURN] at the end of the receive      ║
║        frequency or press [TAB] at any time.                                 ║
║     *  Press [Esc] at any time to end the program.                           ║
║     *  Each input will be described below:                                   ║
║                                                                              ║
║      Use [←] and [→] to select the model and press [RETURN] to confirm       ║
║          NOTE: If the model is changed the frequencies are cleared.          ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)";

// After Space the form starts again: the model kept, the frequencies gone.
inline constexpr std::string_view kBackOnTheFormScreen = R"(
╔══════════════════════════════════════════════════════════════════════════════╗
║                               Varo/Helnix V4.0                               ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║                              Model:  L330      VHF HiBand                    ║
║                 Transmit Frequency:            Khz                           ║
║                  Receive Frequency:            Khz                           ║
║                                                                              ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
╠══════════════════════════════════════════════════════════════════════════════╣
║                                 INSTRUCTIONS                                 ║
╟──────────────────────────────────────────────────────────────────────────────╢
║                                                                              ║
║     *  To change the above specifications use the up and down arrow keys     ║
║        to select the specifications and change the value.                    ║
║     *  To display the settings press [RETURN] at the end of the receive      ║
║        frequency or press [TAB] at any time.                                 ║
║     *  Press [Esc] at any time to end the program.                           ║
║     *  Each input will be described below:                                   ║
║                                                                              ║
║      Use [←] and [→] to select the model and press [RETURN] to confirm       ║
║          NOTE: If the model is changed the frequencies are cleared.          ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)";

// A picture as a string to compare, without its opening line break.
inline std::string Picture(std::string_view raw) { return std::string(raw.substr(1)); }

// The same picture without one row (1-based), as a display a row short shows it.
inline std::string WithoutRow(std::string_view raw, int row) {
    std::string picture = Picture(raw), out;
    int at_row = 1;
    for (std::size_t at = 0; at < picture.size(); ++at_row) {
        const std::size_t end = picture.find('\n', at) + 1;
        if (at_row != row) out += picture.substr(at, end - at);
        at = end;
    }
    return out;
}

}  // namespace varo::screens
