// Stand-in programs for the tests on Windows. Printing commands: `copy`
// writes its input to its output, `never` does not end, `leave` starts
// `hold` (which keeps the output open for a while) and ends at once, `jam`
// fails saying so in the console's code page, as Windows commands write.
// `lock FILE` holds the file open as a spreadsheet holds the plan it shows,
// letting no other program read it, until its input ends.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "copy";
    if (std::strcmp(mode, "never") == 0) {
        Sleep(INFINITE);
    } else if (std::strcmp(mode, "jam") == 0) {
        std::fputs("Jos\x82 M\x81ller: out of paper\r\n", stderr);  // code page 437
        return 1;
    } else if (std::strcmp(mode, "hold") == 0) {
        Sleep(15000);
    } else if (std::strcmp(mode, "lock") == 0 && argc > 2) {
        const HANDLE file = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 2;
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        CloseHandle(file);
    } else if (std::strcmp(mode, "leave") == 0) {
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string line = "\"" + std::string(self) + "\" hold";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 2;
        std::printf("left one running\n");
    } else {
        // Byte for byte, as a printing command takes what it is given.
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) std::fwrite(buffer, 1, n, stdout);
    }
    return 0;
}
