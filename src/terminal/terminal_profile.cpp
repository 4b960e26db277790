// The table of terminal profiles: what terminfo cannot say of a terminal's cursor, one row per terminal, chosen once.
#include "terminal/terminal_profile.h"

#include <string>

namespace varo {
namespace {

constexpr std::string_view kDecscusr = "\x1b[%p1%d q";
// Style 0 is the cursor the user configured.
constexpr std::string_view kConfiguredStyle = "\x1b[0 q";

// The most specific first; the last row takes every other terminal.
constexpr TerminalProfile kProfiles[] = {
    {.name = "kitty", .families = {"xterm-kitty"}, .shaping = CursorShaping::kStyle, .style_fallback = kDecscusr,
     .back = kConfiguredStyle, .colour = true, .seen = "kitty 0.26 (its entry lacks the style code)"},
    {.name = "tmux", .families = {"tmux"}, .shaping = CursorShaping::kStyle, .back = kConfiguredStyle,
     .seen = "tmux 3.3 (style 0: the outer terminal's own)"},
    // screen hands a style on to the terminal it runs in, whose own cursor
    // it cannot give back (seen in xterm): its own very-visible cursor
    // instead, whichever entry names it.
    {.name = "screen", .families = {"screen"}, .shaping = CursorShaping::kOwnVeryVisible,
     .visible = "\x1b[34h\x1b[?25h", .very_visible = "\x1b[34l", .seen = "screen 4.9"},
    // VTE draws its cursor as the cell reversed, the character readable
    // while lit: a colour would hide that character.
    {.name = "VTE", .families = {"xterm-256color"}, .variable = "VTE_VERSION", .shaping = CursorShaping::kStyle,
     .keep = "\x1b[?12s", .back = "\x1b[0 q\x1b[?12r", .seen = "xfce4-terminal 1.0 (VTE 0.70)"},
    // Style 0 is xterm's block, and the blink mode, saved, comes back as the
    // user had it; konsole, which also names itself xterm, takes style 0 as
    // its profile's cursor.
    {.name = "xterm", .families = {"xterm"}, .shaping = CursorShaping::kStyle, .keep = "\x1b[?12s",
     .back = "\x1b[0 q\x1b[?12r", .colour = true, .seen = "xterm 379, konsole 22.12"},
    // Every style is a fixed shape, so the shape stays the user's; the
    // blink mode, saved, comes back.
    {.name = "urxvt", .families = {"rxvt-unicode"}, .shaping = CursorShaping::kBlinkMode, .keep = "\x1b[?12s",
     .back = "\x1b[?12r", .seen = "urxvt 9.30"},
    {.name = "st", .families = {"st"}, .shaping = CursorShaping::kEntrysOwn, .seen = "st 0.9 (its entry's reset)"},
    {.name = "alacritty", .families = {"alacritty"}, .shaping = CursorShaping::kEntrysOwn,
     .seen = "alacritty 0.11 (its entry's reset)"},
    // Style 0 and the blink mode are no way back to its steady cursor.
    {.name = "mlterm", .families = {"mlterm"}, .shaping = CursorShaping::kNone, .seen = "mlterm 3.9"},
    {.name = "Linux console", .families = {"linux"}, .shaping = CursorShaping::kBlockByVeryVisible,
     .seen = "its terminfo entry"},
    {.name = "default", .shaping = CursorShaping::kEntrysOwn},
};

bool OfFamily(std::string_view term, std::string_view family) {
    if (family.empty() || !term.starts_with(family)) return false;
    const std::string_view rest = term.substr(family.size());
    return rest.empty() || rest.starts_with('-') || rest.starts_with('.');
}

bool Takes(const TerminalProfile& profile, std::string_view term,
           const std::function<const char*(const char*)>& variable) {
    bool named = false;
    for (const std::string_view family : profile.families) named = named || OfFamily(term, family);
    if (!named || profile.variable.empty()) return named;
    // Beside one of its own TERMs exactly, not a family's.
    bool exact = false;
    for (const std::string_view family : profile.families) exact = exact || term == family;
    const char* value = variable(std::string(profile.variable).c_str());
    return exact && value != nullptr && *value != '\0';
}

}  // namespace

const TerminalProfile& ChooseProfile(std::string_view term, const std::function<const char*(const char*)>& variable) {
    for (const TerminalProfile& profile : kProfiles)
        if (Takes(profile, term, variable)) return profile;
    return kProfiles[std::size(kProfiles) - 1];
}

}  // namespace varo
