// Reads the screen of a running varo.exe back from its console, as a
// person sees it, and compares it with a picture of the program tests,
// cell by cell and colour by colour: the Windows console's end-to-end check.
//   varo_console_check PICTURE [SECONDS]
// PICTURE names a screen of tests/screens; the check waits up to SECONDS
// (5) for the console to show it. Exit 0 when it does, 1 with the
// difference when it does not, 2 when there is no console to read.
#include <windows.h>
#include <tlhelp32.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "screens.h"

namespace {

struct Expected {
    const char* name;
    std::string_view picture;
    // Cells whose PC attribute is checked: row, column, attribute.
    std::vector<std::array<int, 3>> colours;
};

const Expected kScreens[] = {
    {"model-field", varo::screens::kModelFieldScreen, {{2, 33, 0x06}, {5, 40, 0x70}, {22, 10, 0x0E}, {1, 1, 0x06}}},
    {"typical-settings",
     varo::screens::kTypicalSettingsScreen,
     {{19, 12, 0x06}, {22, 12, 0x0E}, {6, 40, 0x0E}, {15, 7, 0x0E}, {15, 15, 0x06}}},
    {"back-on-the-form", varo::screens::kBackOnTheFormScreen, {{5, 40, 0x70}, {6, 40, 0x0E}}},
};

DWORD FindProgram() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD pid = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"varo.exe") == 0) pid = entry.th32ProcessID;
    CloseHandle(snapshot);
    return pid;
}

void AppendUtf8(std::string& out, wchar_t ch) {
    const auto c = static_cast<unsigned>(ch);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Read {
    std::string picture;
    std::vector<WORD> attributes;  // 80 x 25, row by row
};

// The 80x25 screen where the program shows it: centred in the window.
bool ReadScreen(HANDLE console, Read& read) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info)) return false;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const SHORT top = static_cast<SHORT>(info.srWindow.Top + (rows - 25) / 2);
    const SHORT left = static_cast<SHORT>(info.srWindow.Left + (columns - 80) / 2);
    std::vector<CHAR_INFO> cells(80 * 25);
    SMALL_RECT area{left, top, static_cast<SHORT>(left + 79), static_cast<SHORT>(top + 24)};
    if (!ReadConsoleOutputW(console, cells.data(), COORD{80, 25}, COORD{0, 0}, &area)) return false;
    read.picture.clear();
    read.attributes.clear();
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const CHAR_INFO& cell = cells[static_cast<std::size_t>(r * 80 + c)];
            AppendUtf8(read.picture, cell.Char.UnicodeChar == 0 ? L' ' : cell.Char.UnicodeChar);
            read.attributes.push_back(cell.Attributes & 0xFF);
        }
        read.picture += '\n';
    }
    return true;
}

std::string Differences(const Expected& want, const Read& read) {
    std::string out;
    const std::string picture = varo::screens::Picture(want.picture);
    if (read.picture != picture) out += "the screen shows:\n" + read.picture + "instead of:\n" + picture;
    for (const auto& [row, column, attr] : want.colours) {
        const WORD shown = read.attributes[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
        if (shown != attr) {
            char line[96];
            std::snprintf(line, sizeof line, "cell %d,%d has attribute %02X, not %02X\n", row, column, shown, attr);
            out += line;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const Expected* want = nullptr;
    for (const Expected& e : kScreens)
        if (std::strcmp(e.name, argv[1]) == 0) want = &e;
    if (want == nullptr) return 2;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 5;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string last = "no varo.exe to read";
    while (std::chrono::steady_clock::now() < deadline) {
        if (const DWORD pid = FindProgram(); pid != 0) {
            FreeConsole();
            if (AttachConsole(pid)) {
                const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
                Read read;
                const bool ok = console != INVALID_HANDLE_VALUE && ReadScreen(console, read);
                if (console != INVALID_HANDLE_VALUE) CloseHandle(console);
                FreeConsole();
                if (ok) {
                    last = Differences(*want, read);
                    if (last.empty()) return 0;
                } else {
                    last = "the console could not be read";
                }
            } else {
                last = "AttachConsole failed: " + std::to_string(GetLastError());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::fputs(last.c_str(), stdout);
    return 1;
}
