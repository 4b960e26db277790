// Opens the Windows console backend where both standard handles are a console.
#include "console/open_backend.h"

#include <windows.h>

#include "wincon/windows_backend.h"

namespace varo {

OpenedBackend OpenBackend(const BackendSettings& settings) {
    OpenedBackend opened;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode) ||
        !GetConsoleMode(output, &mode)) {
        opened.refusal = BackendRefusal::kNotInteractive;
        return opened;
    }
    opened.display_type = "Windows console";
    opened.backend = std::make_unique<WindowsBackend>(input, output, settings);
    return opened;
}

}  // namespace varo
