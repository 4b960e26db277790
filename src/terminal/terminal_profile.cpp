// The table of terminal profiles: what terminfo cannot say of a terminal's cursor, one row per terminal, chosen once.
#include "terminal/terminal_profile.h"

namespace varo {
namespace {

// A terminal's secondary attributes name its version second.
constexpr int kAnyVersion = -1;

constexpr std::string_view kDecscusr = "\x1b[%p1%d q";

// The most specific first; the last row takes every other terminal. What
// each answered is written beside it, as it was seen.
constexpr TerminalProfile kProfiles[] = {
    // Draws the text under its cursor in its own near-black (its
    // cursor_text_color), whatever the cursor's colour.
    {.name = "kitty", .version_prefix = "kitty(", .secondary = {1, 4000}, .families = {"xterm-kitty"},
     .asks_cursor = true, .shaping = CursorShaping::kStyle, .style_fallback = kDecscusr,
     .configured_style_answer = 1, .colour = true, .cursor_text = Rgb{0x1111, 0x1111, 0x1111},
     .seen = "kitty 0.26.5: version kitty(0.26.5), DA2 1;4000;26, style 1 for its configured cursor, colour; "
             "its entry lacks the style code"},
    {.name = "konsole", .version_prefix = "Konsole ", .secondary = {1, 115}, .families = {"konsole"},
     .seen = "Konsole 22.12.3: version, DA2 1;115;0; neither style nor colour answered"},
    // Answers for itself, never for the terminal outside.
    {.name = "tmux", .version_prefix = "tmux ", .secondary = {84, kAnyVersion}, .families = {"tmux"},
     .seen = "tmux 3.3a: version, DA2 84;0;0; neither style nor colour answered"},
    // Shows a DCS question on its screen, and hands a style on to the
    // terminal it runs in, whose own cursor it cannot give back: its own
    // very-visible cursor instead, whichever entry names it.
    {.name = "screen", .secondary = {83, kAnyVersion}, .families = {"screen"},
     .shaping = CursorShaping::kOwnVeryVisible, .visible = "\x1b[34h\x1b[?25h", .very_visible = "\x1b[34l",
     .seen = "screen 4.09: DA2 83;40900;0; no version; DCS questions shown as text"},
    // Draws its cursor as the cell reversed, the character readable while
    // lit: a colour would hide that character. Names itself xterm.
    {.name = "VTE", .secondary = {65, kAnyVersion}, .families = {"vte"}, .asks_cursor = true,
     .shaping = CursorShaping::kStyle,
     .seen = "xfce4-terminal 1.0.4 (VTE 0.70.6): DA2 65;7006;1, style 0 (its profile's cursor), colour; no version"},
    // Every style is a fixed shape, so the shape stays the user's; the
    // blink mode, saved, comes back.
    {.name = "urxvt", .secondary = {85, kAnyVersion}, .families = {"rxvt-unicode"},
     .shaping = CursorShaping::kBlinkMode, .keep = "\x1b[?12s", .back = "\x1b[?12r",
     .seen = "urxvt 9.30: DA2 85;95;0; neither style nor colour answered"},
    {.name = "mlterm", .secondary = {24, kAnyVersion}, .families = {"mlterm"}, .asks_cursor = true,
     .shaping = CursorShaping::kStyle, .style_fallback = kDecscusr,
     .seen = "mlterm 3.9.0: DA2 24;279;0, style 2; colour not answered; its entry lacks the style code"},
    {.name = "st", .families = {"st"}, .seen = "st 0.9: DA1 alone; style not answered"},
    {.name = "alacritty", .families = {"alacritty"},
     .seen = "alacritty 0.11.0: DA2 0;1700;1, a VT100's; style not answered"},
    // cnorm is the console's own cursor, as every curses program leaves it.
    {.name = "Linux console", .families = {"linux"}, .shaping = CursorShaping::kBlockByVeryVisible,
     .seen = "its terminfo entry; answers DA1 alone, and shows other strings as text"},
    // The blinking setting (cursorBlink) and a blinking style together
    // make a steady cursor.
    {.name = "xterm", .version_prefix = "XTerm(", .secondary = {41, kAnyVersion}, .families = {"xterm"},
     .asks_cursor = true, .shaping = CursorShaping::kStyle, .blink_setting_xors = true, .colour = true,
     .seen = "XTerm(379): version, DA2 41;379;0, style, colour, DECRQM 13 and 14"},
    {.name = "default", .shaping = CursorShaping::kVeryVisible},
};

bool OfFamily(std::string_view term, std::string_view family) {
    if (family.empty() || !term.starts_with(family)) return false;
    const std::string_view rest = term.substr(family.size());
    return rest.empty() || rest.starts_with('-') || rest.starts_with('.');
}

bool NamedByVersion(const TerminalProfile& profile, const TerminalIdentity& identity) {
    return !profile.version_prefix.empty() && identity.version.starts_with(profile.version_prefix);
}

bool NamedBySecondary(const TerminalProfile& profile, const TerminalIdentity& identity) {
    if (profile.secondary[0] < 0) return false;
    for (std::size_t i = 0; i < profile.secondary.size(); ++i) {
        if (profile.secondary[i] < 0) continue;
        if (i >= identity.secondary.size() || identity.secondary[i] != profile.secondary[i]) return false;
    }
    return true;
}

bool NamedByTerm(const TerminalProfile& profile, std::string_view term) {
    for (const std::string_view family : profile.families)
        if (OfFamily(term, family)) return true;
    return false;
}

}  // namespace

ChosenProfile ChooseProfile(const TerminalIdentity& identity, std::string_view term) {
    for (const TerminalProfile& profile : kProfiles)
        if (NamedByVersion(profile, identity)) return {&profile, true};
    for (const TerminalProfile& profile : kProfiles)
        if (NamedBySecondary(profile, identity)) return {&profile, true};
    for (const TerminalProfile& profile : kProfiles)
        if (NamedByTerm(profile, term)) return {&profile, false};
    return {&kProfiles[std::size(kProfiles) - 1], false};
}

}  // namespace varo
