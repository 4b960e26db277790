#include "pty_terminfo.h"

#include <curses.h>
#include <term.h>

namespace varo::e2e {
namespace {

template <class Parameter>
std::string Lookup(const std::string& term, const char* name, const Parameter* parameter) {
    int error = 0;
    if (setupterm(term.c_str(), -1, &error) != OK) return {};
    const char* value = tigetstr(const_cast<char*>(name));
    std::string text;
    if (value != nullptr && value != reinterpret_cast<const char*>(-1)) {
        const char* expanded = parameter == nullptr ? value : tiparm(value, *parameter);
        if (expanded != nullptr) text = expanded;
    }
    del_curterm(cur_term);
    cur_term = nullptr;
    return text;
}

}  // namespace

std::string TerminfoString(const std::string& term, const char* name) {
    return Lookup<int>(term, name, nullptr);
}

std::string TerminfoString(const std::string& term, const char* name, int parameter) {
    return Lookup(term, name, &parameter);
}

std::string TerminfoString(const std::string& term, const char* name, const char* parameter) {
    return Lookup(term, name, &parameter);
}

}  // namespace varo::e2e
