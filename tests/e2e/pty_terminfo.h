// Terminfo strings for the end-to-end tests, looked up apart from the code that uses them.
#pragma once

#include <string>

namespace varo::e2e {

// A terminal's terminfo string (empty when its entry has none), expanded
// with a parameter where one is given. Apart, as ncurses' headers define
// macros (columns, lines) that other code uses as names.
std::string TerminfoString(const std::string& term, const char* name);
std::string TerminfoString(const std::string& term, const char* name, int parameter);
std::string TerminfoString(const std::string& term, const char* name, int first, int second);
std::string TerminfoString(const std::string& term, const char* name, const char* parameter);

}  // namespace varo::e2e
