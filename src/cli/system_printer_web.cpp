// The system's printing in a browser: the page's own print dialog.
#include <emscripten/emscripten.h>

#include "cli/print_jobs.h"

namespace varo {
namespace {

// The page shows the text alone on the paper and opens its print dialog
// once the program waits for a key again.
EM_JS(void, PagePrint, (const char* text), { VaroPrint.print(UTF8ToString(text)); });

}  // namespace

const std::string_view kPrintedLineEnd = "\n";

std::unique_ptr<PrintJob> StartSystemPrint(std::string text, std::chrono::milliseconds, std::function<void()>) {
    PagePrint(text.c_str());
    return AnsweredPrint("Printed: sent to the browser's print dialog");
}

}  // namespace varo
