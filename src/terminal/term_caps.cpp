#include "terminal/term_caps.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <cstring>
#include <string_view>

namespace varo {
namespace {

// Terminfo delays ("$<5>") are for hardware terminals; drop them.
std::string StripPadding(std::string s) {
    for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
        const std::size_t end = s.find('>', at);
        if (end == std::string::npos) break;
        s.erase(at, end - at + 1);
    }
    return s;
}

std::string StringCap(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return StripPadding(value);
}

void AddKeys(std::vector<std::pair<std::string, KeyCode>>& keys) {
    for (const PcKey& key : kPcKeys) {
        if (key.terminfo.empty()) continue;
        std::string seq = StringCap(std::string(key.terminfo).c_str());
        if (!seq.empty()) keys.emplace_back(std::move(seq), key.code);
    }
}

// The strings the backend uses, shaped like the PC key table: where each
// is kept, its terminfo name, and what stands in where the entry lacks it,
// for the terminal families (TERM, or TERM up to a '-') known to take it,
// each seen in the real emulator. To add one: a member of TermCaps and a
// row here; a terminal: its family on the rows it takes.
struct TermCapRow {
    std::string TermCaps::*member;
    std::string_view terminfo;
    std::string_view fallback = {};
    std::array<std::string_view, 4> families = {};
};

// DECSCUSR: kitty takes it, its Debian 12 entry lacks Ss.
constexpr std::array<std::string_view, 4> kTakeCursorStyle = {"xterm-kitty"};

// The cursor colour (OSC 12) and its reset (OSC 112), each seen to give
// the user's own back, also a configured one: xterm and kitty, whose entry
// lacks them. Not st, which ignores the reset.
constexpr std::array<std::string_view, 4> kTakeCursorColour = {"xterm", "xterm-kitty"};

bool OfFamily(std::string_view term, const std::array<std::string_view, 4>& families) {
    for (std::string_view family : families)
        if (!family.empty() && (term == family || (term.starts_with(family) && term.substr(family.size()).starts_with('-'))))
            return true;
    return false;
}

// How a terminal gives the user's cursor back where the entry's Se sets a
// fixed shape instead, each seen in the real emulator; the first row that
// fits TERM counts, and a terminal on none of them has its entry's Se.
// mlterm, whose style 0 and blink mode are no way back to a steady
// cursor, keeps its cursor as it is.
struct CursorReturnRow {
    std::array<std::string_view, 4> families;
    std::string_view keep;  // written on entry
    std::string_view back;  // written on every way out
};

// Cursors that always blink, whose cvvis is a block and cnorm the normal
// shape.
constexpr std::array<std::string_view, 4> kBlinkByThemselves = {"linux"};

constexpr std::string_view kBlinkModeBack = "\x1b[?12r";

constexpr CursorReturnRow kCursorReturns[] = {
    // Style 0 is the configured cursor (tmux: the outer terminal's own).
    {{"xterm-kitty", "tmux"}, "", "\x1b[0 q"},
    // xterm: style 0 is its block, and the blink mode, saved on entry, comes
    // back as the user had it; VTE and konsole, which also name themselves
    // xterm, take style 0 as their profile's cursor.
    {{"xterm"}, "\x1b[?12s", "\x1b[0 q\x1b[?12r"},
    // urxvt: every style is a fixed shape, so the shape stays the user's;
    // the blink mode, saved on entry, comes back.
    {{"rxvt-unicode"}, "\x1b[?12s", kBlinkModeBack},
};

// Showing the cursor must not change its blinking, which the program only
// changes where it can give it back: some entries add the blink mode to
// cnorm (xterm, urxvt: off; kitty: on).
void DropBlinkMode(std::string& cap) {
    for (const std::string_view mode : {"\x1b[?12l", "\x1b[?12h"})
        for (std::size_t at = cap.find(mode); at != std::string::npos; at = cap.find(mode)) cap.erase(at, mode.size());
}

// screen hands a style on to the terminal it runs in, whose own cursor
// it cannot give back (seen in xterm): under screen no style is set, and
// its own very-visible cursor (the outer terminal's) is shown, whichever
// entry names it ("screen.xterm-256color" has xterm's blink mode instead).
bool UnderScreen(std::string_view term) {
    return term == "screen" || term.starts_with("screen.") || term.starts_with("screen-");
}

void UseScreensOwnCursor(TermCaps& c) {
    c.cursor_style.clear();
    c.cnorm = "\x1b[34h\x1b[?25h";
    c.cvvis = "\x1b[34l";
}

void ChooseCursorControl(TermCaps& c) {
    for (const CursorReturnRow& row : kCursorReturns) {
        if (!OfFamily(c.name, row.families)) continue;
        c.cursor_keep = row.keep;
        c.cursor_back = row.back;
        break;
    }
    if (UnderScreen(c.name)) UseScreensOwnCursor(c);
    // A style that could not be given back is never set.
    if (c.cursor_back.empty()) c.cursor_style.clear();
    // Without one, the very-visible cursor blinks it: one of the terminal's
    // own (screen's), or the blink mode where that mode comes back.
    const bool cvvis_sets_blink = c.cvvis.find("\x1b[?12") != std::string::npos;
    const bool blink_mode_back = c.cursor_back.find(kBlinkModeBack) != std::string::npos;
    const bool takes_cvvis = c.cursor_style.empty() && !c.cvvis.empty();
    c.block_by_cvvis = takes_cvvis && OfFamily(c.name, kBlinkByThemselves);
    c.cursor_blinks = takes_cvvis && !c.block_by_cvvis && (!cvvis_sets_blink || blink_mode_back);
    // Kept and given back only what is changed.
    if (c.cursor_style.empty() && !(c.cursor_blinks && cvvis_sets_blink)) {
        c.cursor_keep.clear();
        c.cursor_back.clear();
    }
    DropBlinkMode(c.cnorm);
}

constexpr TermCapRow kTermCapRows[] = {
    {&TermCaps::cup, "cup"},
    {&TermCaps::clear, "clear"},
    {&TermCaps::sgr0, "sgr0"},
    {&TermCaps::setaf, "setaf"},
    {&TermCaps::setab, "setab"},
    {&TermCaps::bold, "bold"},
    {&TermCaps::blink, "blink"},
    {&TermCaps::rev, "rev"},
    {&TermCaps::civis, "civis"},
    {&TermCaps::cnorm, "cnorm"},
    {&TermCaps::cvvis, "cvvis"},
    {&TermCaps::cursor_style, "Ss", "\x1b[%p1%d q", kTakeCursorStyle},
    {&TermCaps::cursor_back, "Se"},
    {&TermCaps::cursor_colour, "Cs", "\x1b]12;%p1%s\a", kTakeCursorColour},
    {&TermCaps::cursor_colour_back, "Cr", "\x1b]112\a", kTakeCursorColour},
    {&TermCaps::smcup, "smcup"},
    {&TermCaps::rmcup, "rmcup"},
    {&TermCaps::smkx, "smkx"},
    {&TermCaps::rmkx, "rmkx"},
    {&TermCaps::bel, "bel"},
    {&TermCaps::smacs, "smacs"},
    {&TermCaps::rmacs, "rmacs"},
    {&TermCaps::enacs, "enacs"},
    {&TermCaps::acsc, "acsc"},
};

}  // namespace

std::string ExpandCap(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return {};
    const char* out = tiparm(cap.c_str(), p1, p2);
    return out ? StripPadding(out) : std::string();
}

std::string ExpandTextCap(const std::string& cap, const std::string& text) {
    if (cap.empty()) return {};
    const char* out = tiparm(cap.c_str(), text.c_str());
    return out ? StripPadding(out) : std::string();
}

std::optional<TermCaps> LoadTermCaps(const std::string& term, std::string* why) {
    int err = 0;
    if (setupterm(term.c_str(), -1, &err) != OK) {
        if (why) *why = err == 0 ? "no terminfo entry for it" : "the terminfo database could not be read";
        return std::nullopt;
    }
    TermCaps c;
    c.name = term;
    for (const TermCapRow& row : kTermCapRows) {
        std::string value = StringCap(std::string(row.terminfo).c_str());
        if (value.empty() && OfFamily(term, row.families)) value = row.fallback;
        c.*row.member = std::move(value);
    }
    ChooseCursorControl(c);
    // Entries of other terminals name the codes too (tmux, whose outer
    // terminal may not give the colour back).
    if (!OfFamily(term, kTakeCursorColour) || c.cursor_colour_back.empty()) {
        c.cursor_colour.clear();
        c.cursor_colour_back.clear();
    }
    c.colours = tigetnum(const_cast<char*>("colors"));
    c.wraps_at_margin = tigetflag(const_cast<char*>("am")) > 0;
    c.defers_wrap = tigetflag(const_cast<char*>("xenl")) > 0;
    c.back_colour_erase = tigetflag(const_cast<char*>("bce")) > 0;
    AddKeys(c.keys);
    // Everything needed is copied; keep no terminfo state behind.
    del_curterm(cur_term);
    cur_term = nullptr;
    return c;
}

bool IsVte(std::string_view term, const char* vte_version) {
    return term == "xterm-256color" && vte_version != nullptr && *vte_version != '\0';
}

void LeaveCursorColourToVte(TermCaps& caps) {
    caps.cursor_colour.clear();
    caps.cursor_colour_back.clear();
}

ColourMode ChooseColourMode(const TermCaps& caps, bool no_colour) {
    if (no_colour || caps.setaf.empty() || caps.setab.empty() || caps.colours < 8) return ColourMode::kMono;
    if (caps.colours >= 256) return ColourMode::k256;
    if (caps.colours >= 16) return ColourMode::k16;
    return ColourMode::k8;
}

}  // namespace varo
