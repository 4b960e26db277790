// The kinds of print the print key starts, for the platforms' printers.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"

namespace varo {

// A print whose answer was known before anything ran.
std::unique_ptr<PrintJob> AnsweredPrint(std::string answer);

// Runs argv with the text on its standard input. Its answers name it as
// `name` where it failed or was stopped; where it printed they say
// `sent_to` when set (the user's own command line), else what the command
// said (lp's request id), else its name.
std::unique_ptr<PrintJob> StartCommandPrint(std::string name, std::string sent_to, const std::vector<std::string>& argv,
                                            std::string text, std::chrono::milliseconds time_limit,
                                            std::function<void()> ended);

// The system's own printing, for when VARO_PRINT is not set: one for each
// platform (lp, Windows's printing, the page's print dialog).
std::unique_ptr<PrintJob> StartSystemPrint(std::string text, std::chrono::milliseconds time_limit,
                                           std::function<void()> ended);

// How printed text ends its lines: as the system's own text files do.
extern const std::string_view kPrintedLineEnd;

}  // namespace varo
