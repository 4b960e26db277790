// Terminfo strings for the end-to-end tests, looked up apart from the code that uses them.
#include "pty_terminfo.h"

#include <curses.h>
#include <term.h>

namespace varo::e2e {
namespace {

// The string expanded by `expand` (nothing expanded where it is null).
template <class Expand>
std::string Lookup(const std::string& term, const char* name, const Expand& expand) {
    int error = 0;
    if (setupterm(term.c_str(), -1, &error) != OK) return {};
    const char* value = tigetstr(const_cast<char*>(name));
    std::string text;
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
        const char* expanded = expand(value);
        if (expanded != nullptr) text = expanded;
    }
    del_curterm(cur_term);
    cur_term = nullptr;
    return text;
}

}  // namespace

std::string TerminfoString(const std::string& term, const char* name) {
    return Lookup(term, name, [](const char* value) { return value; });
}

std::string TerminfoString(const std::string& term, const char* name, int parameter) {
    return Lookup(term, name, [parameter](const char* value) { return tiparm(value, parameter); });
}

std::string TerminfoString(const std::string& term, const char* name, int first, int second) {
    return Lookup(term, name, [first, second](const char* value) { return tiparm(value, first, second); });
}

std::string TerminfoString(const std::string& term, const char* name, const char* parameter) {
    return Lookup(term, name, [parameter](const char* value) { return tiparm(value, parameter); });
}

}  // namespace varo::e2e
