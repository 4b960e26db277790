// What a terminal's terminfo entry says: the strings, numbers and keys the backend uses.
#include "terminal/term_caps.h"

#include <curses.h>
#include <term.h>

#include <iterator>
#include <string>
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

void AddKey(KeySequences& keys, const std::string& name, KeyCode code) {
    std::string seq = StringCap(name.c_str());
    if (!seq.empty()) keys.emplace_back(std::move(seq), std::move(code));
}

// terminfo's numbers for the function keys beyond F12: F1 to F12 again,
// held with each of these in turn (kf13 is Shift-F1, kf25 Ctrl-F1), as
// xterm and the Linux console number them.
constexpr Modifiers kFunctionKeyDozens[] = {
    {.shift = true}, {.ctrl = true}, {.shift = true, .ctrl = true}, {.alt = true}, {.shift = true, .alt = true}};

// The key's names with each modifier: its Shift name, and that name with
// xterm's modifier number (kLFT5); a function key's number a dozen on.
void AddModifiedKeys(KeySequences& keys, const PcKey& key) {
    if (!key.shifted_terminfo.empty())
        for (int parameter = 2; parameter <= 8; ++parameter) {
            std::string name(key.shifted_terminfo);
            if (parameter > 2) name += std::to_string(parameter);
            AddKey(keys, name, CodeWith(key, *ModifiersOfParameter(parameter)));
        }
    if (const int n = FunctionKeyNumber(key.id))
        for (std::size_t dozen = 0; dozen < std::size(kFunctionKeyDozens); ++dozen)
            AddKey(keys, "kf" + std::to_string(n + kFunctionKeys * static_cast<int>(dozen + 1)),
                   CodeWith(key, kFunctionKeyDozens[dozen]));
}

void AddKeys(NamedKeys& keys) {
    for (const PcKey& key : kPcKeys) {
        if (!key.terminfo.empty()) AddKey(keys.plain, std::string(key.terminfo), KeyCode(key.code));
        AddModifiedKeys(keys.modified, key);
    }
}

// The strings the backend uses, shaped like the PC key table: where each
// is kept and its terminfo name. To add one: a member of TermCaps and a row.
struct TermCapRow {
    std::string TermCaps::*member;
    std::string_view terminfo;
};

constexpr TermCapRow kTermCapRows[] = {
    {&TermCaps::cup, "cup"},
    {&TermCaps::clear, "clear"},
    {&TermCaps::el, "el"},
    {&TermCaps::sgr0, "sgr0"},
    {&TermCaps::setaf, "setaf"},
    {&TermCaps::setab, "setab"},
    {&TermCaps::bold, "bold"},
    {&TermCaps::blink, "blink"},
    {&TermCaps::rev, "rev"},
    {&TermCaps::civis, "civis"},
    {&TermCaps::cnorm, "cnorm"},
    {&TermCaps::cvvis, "cvvis"},
    {&TermCaps::cursor_style, "Ss"},
    {&TermCaps::cursor_style_reset, "Se"},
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

std::optional<TermCaps> LoadTermCaps(const std::string& term, std::string* why) {
    int err = 0;
    if (setupterm(term.c_str(), -1, &err) != OK) {
        if (why) *why = err == 0 ? "no terminfo entry for it" : "the terminfo database could not be read";
        return std::nullopt;
    }
    TermCaps c;
    c.name = term;
    for (const TermCapRow& row : kTermCapRows) c.*row.member = StringCap(std::string(row.terminfo).c_str());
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
