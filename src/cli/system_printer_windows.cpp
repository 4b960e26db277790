// The system's printing on Windows.
#include "cli/print_jobs.h"

namespace varo {

const std::string_view kPrintedLineEnd = "\n";

std::unique_ptr<PrintJob> StartSystemPrint(std::string, std::chrono::milliseconds, std::function<void()>) {
    return AnsweredPrint("Printing failed: set VARO_PRINT to a printing command, as README.txt says");
}

}  // namespace varo
