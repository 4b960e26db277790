#include "console/term_caps.h"

#include <curses.h>
#include <term.h>

#include <cstring>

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

}  // namespace

std::string ExpandCap(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return {};
    const char* out = tiparm(cap.c_str(), p1, p2);
    return out ? StripPadding(out) : std::string();
}

std::string ExpandCapText(const std::string& cap, const std::string& text) {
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
    c.cup = StringCap("cup");
    c.clear = StringCap("clear");
    c.sgr0 = StringCap("sgr0");
    c.setaf = StringCap("setaf");
    c.setab = StringCap("setab");
    c.bold = StringCap("bold");
    c.blink = StringCap("blink");
    c.rev = StringCap("rev");
    c.civis = StringCap("civis");
    c.cnorm = StringCap("cnorm");
    c.cvvis = StringCap("cvvis");
    c.cursor_style = StringCap("Ss");
    c.cursor_colour = StringCap("Cs");
    c.cursor_colour_reset = StringCap("Cr");
    // A cursor colour that could not be put back is never set.
    if (c.cursor_colour.empty() || c.cursor_colour_reset.empty()) {
        c.cursor_colour.clear();
        c.cursor_colour_reset.clear();
    }
    c.smcup = StringCap("smcup");
    c.rmcup = StringCap("rmcup");
    c.smkx = StringCap("smkx");
    c.rmkx = StringCap("rmkx");
    c.bel = StringCap("bel");
    c.smacs = StringCap("smacs");
    c.rmacs = StringCap("rmacs");
    c.enacs = StringCap("enacs");
    c.acsc = StringCap("acsc");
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

ColourMode ChooseColourMode(const TermCaps& caps, bool no_colour) {
    if (no_colour || caps.setaf.empty() || caps.setab.empty() || caps.colours < 8) return ColourMode::kMono;
    if (caps.colours >= 256) return ColourMode::k256;
    if (caps.colours >= 16) return ColourMode::k16;
    return ColourMode::k8;
}

}  // namespace varo
