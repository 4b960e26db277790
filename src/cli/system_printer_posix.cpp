// The system's printing on POSIX: lp, which hands the page to the spooler.
#include "cli/command.h"
#include "cli/print_jobs.h"

namespace varo {

const std::string_view kPrintedLineEnd = "\n";

std::unique_ptr<PrintJob> StartSystemPrint(std::string text, std::chrono::milliseconds time_limit,
                                           std::function<void()> ended) {
    if (platform::FoundOnPath("lp").empty())
        return AnsweredPrint("Printing failed: there is no lp here; install cups-client, or set VARO_PRINT");
    return StartCommandPrint("lp", "", {"lp"}, std::move(text), time_limit, std::move(ended));
}

}  // namespace varo
