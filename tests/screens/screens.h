/*
 * Holds expected screens of 25 rows by 80 columns as text, matching pictures of their colours, and
 * the helpers that bring both into a form to compare. Each constant opens with a line break that
 * is not part of the screen, so it goes through Picture or WithoutRow before use. ColourMark turns
 * a cell from the display into the mark the colour pictures use, and MonoPicture then maps those
 * marks for a display without colours. A colour picture has one byte a cell, whereas the frames
 * and arrows of the text screens take several bytes each in UTF-8, so only line breaks divide rows
 * reliably in both.
 */
#pragma once

// Whole screens as a person sees them, one line a row: the program tests
// compare the cells with them, the end-to-end tests the terminal.
#include <cstdint>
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

// The form while the model field is being edited, with the first model chosen and both frequencies
// empty. Rows 22 and 23 hold the help for the current field, so they belong to the model field and
// not to the form in general. Apart from the model in row 5 this is the same screen as
// kBackOnTheFormScreen, so a change to the form's wording or frame has to be made in both. Every
// blank counts in the comparison, those before the right-hand frame included.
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

// A screen's colours as a picture, a character a cell: on black the
// foreground's hex digit (6 brown, E yellow, F white), on grey its letter
// from g (black on grey); a blank only by its paper, '.' on black, '_' on
// grey, as a display shows no foreground there; '?' for any other colour.
inline char ColourMark(std::uint8_t ch, std::uint8_t attr) {
    // The attribute is the PC's text-mode byte: the low four bits are the foreground and the next
    // three the background. The top bit is masked off, so a cell with it set gets the same mark as
    // one without. Traced through: 0x0E gives fg 14 and bg 0, which is 'E', yellow on black; 0x70
    // gives fg 0 and bg 7, which is 'g', black on grey.
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    // The bytes 0x00 and 0xFF show as empty cells in the PC's character set, just as a space does,
    // so a screen may use any of the three and still match. The comparison with 0xFF works because
    // ch is unsigned; a signed char would hold -1 there and never equal it.
    const bool blank = ch == ' ' || ch == 0x00 || ch == 0xFF;
    // fg is at most 15 after the mask, so it stays within the sixteen marks. Black text on black
    // gives '0' and not '.', which keeps a hidden character apart from a real blank.
    if (bg == 0) return blank ? '.' : "0123456789ABCDEF"[fg];
    // The letters start at g, right after the last hex digit, so no mark stands for two colours
    // and a single character tells both foreground and paper. In row 5 of kBackOnTheFormColours
    // the name L330 reads "gggg", with '_' for the grey blanks around it.
    if (bg == 7) return blank ? '_' : "ghijklmnopqrstuv"[fg];
    // No picture here contains '?', so a cell on any other background, blank or not, shows up as a
    // difference.
    return '?';
}

// The colours of kTypicalSettingsScreen: the frame, labels and headings
// brown, the fields at rest, key names and link codes yellow.
inline constexpr std::string_view kTypicalSettingsColours = R"(
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6...............................66666666666.6666...............................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..............................................................................6
6..............................666666..EEEE......EEE.EEEEEE....................6
6.................66666666.6666666666..EEEEEEEE..666...........................6
6..................6666666.6666666666..EEEEEEEE..666...........................6
6..............................................................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6.................................666666666666.................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..............................................................................6
6................666.66666.666666666.66666.666.66666.66666.6666................6
6..............................................................................6
6.....EEEEEEE..66666.666.666666666..666666.6666.6666.666.6666666.66.666666.....6
6.....EEEEE....6666.666.6666666.....EEEEEEE.666666.666.666666666666666.........6
6..............................................................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..........66666666.66666666...........6..6666666.66666666.666666.666.66666....6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6......................................6.......................................6
6..........EE.EE.EE.EE.EE.EE...........6..............EE.EE.EE.EE..............6
6..........EE.EE.EE....................6..............EE.EE....................6
6......................................6.......................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
)";

// The colours of kBackOnTheFormScreen: the frame, labels and instructions
// brown, the help below yellow, the model field being edited black on grey.
inline constexpr std::string_view kBackOnTheFormColours = R"(
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6...............................66666666666.6666...............................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..............................................................................6
6..............................666666._gggg______ggg_gggggg_...................6
6.................66666666.6666666666............666...........................6
6..................6666666.6666666666............666...........................6
6..............................................................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..............................................................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6.................................666666666666.................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
6..............................................................................6
6.....6..66.666666.666.66666.66666666666666.666.666.66.666.6666.66666.6666.....6
6........66.666666.666.66666666666666.666.666666.666.666666....................6
6.....6..66.6666666.666.66666666.66666.66666666.66.666.666.66.666.6666666......6
6........666666666.66.66666.66666.66.666.66666.................................6
6.....6..66666.66666.66.666.6666.66.666.666.66666666...........................6
6.....6..6666.66666.6666.66.666666666.666666...................................6
6..............................................................................6
6......EEE.EEE.EEE.EEE.EE.EEEEEE.EEE.EEEEE.EEE.EEEEE.EEEEEEEE.EE.EEEEEEE.......6
6..........EEEEE.EE.EEE.EEEEE.EE.EEEEEEE.EEE.EEEEEEEEEEE.EEE.EEEEEEEE..........6
6..............................................................................6
66666666666666666666666666666666666666666666666666666666666666666666666666666666
)";

// A colour picture as a display without colours shows it: p plain, b
// bright, r reversed, as the PC's monochrome display has it (text on grey
// reversed, bright colours on black bright, the others plain); blanks by
// their paper as before.
inline std::string MonoPicture(std::string colours) {
    // Works on its own copy, so the caller's picture stays as it was. Line breaks, '.', '_' and
    // '?' match none of the ranges and pass through, which keeps the rows and columns in place for
    // a comparison cell by cell.
    for (char& mark : colours) {
        // The tests must stay one else-if chain. The new marks 'p' and 'r' themselves lie between
        // 'g' and 'v', so with separate ifs a brown '6' would become 'p' and then at once 'r'.
        // Bright colours need two ranges because the digits and the capital letters are not
        // adjacent in ASCII. As an example, "6..EEEE" becomes "p..bbbb" and "_gggg_" becomes
        // "_rrrr_".
        if (mark >= '0' && mark <= '7') mark = 'p';
        else if ((mark >= '8' && mark <= '9') || (mark >= 'A' && mark <= 'F')) mark = 'b';
        else if (mark >= 'g' && mark <= 'v') mark = 'r';
    }
    // The result is no longer a colour picture: a second pass would turn every 'p' into 'r', so
    // convert once only.
    return colours;
}

// A picture as a string to compare, without its opening line break.
inline std::string Picture(std::string_view raw) { return std::string(raw.substr(1)); }

// The same picture without one row (1-based), as a display a row short shows it.
inline std::string WithoutRow(std::string_view raw, int row) {
    // Expects one of the raw constants and not the result of Picture, because Picture is applied
    // here and drops the first character. After that, offset 0 is the start of row 1.
    std::string picture = Picture(raw), out;
    int at_row = 1;
    for (std::size_t at = 0; at < picture.size(); ++at_row) {
        // The line break counts as part of its row, so end is where the next row starts. This
        // relies on every row ending in one, the last included, which the constants ensure by
        // closing their raw strings on a line of their own.
        const std::size_t end = picture.find('\n', at) + 1;
        // The row is left out together with its line break, so the rows below move up and no empty
        // line remains. In a colour picture a row takes 81 bytes, so leaving out row 8 skips bytes
        // 567 to 647. A row number outside the picture leaves out nothing.
        if (at_row != row) out += picture.substr(at, end - at);
        // After the last row this equals the picture's size, which ends the loop.
        at = end;
    }
    return out;
}

}  // namespace varo::screens
