// Reads the screen of a running varo.exe back from its console, as a
// person sees it, and compares it with a picture of the program tests,
// cell by cell and colour by colour: the Windows console's end-to-end check.
//   varo_console_check PICTURE [SECONDS [MONO]]
// PICTURE names a screen of tests/screens; the check waits up to SECONDS
// (5) for the console to show it. MONO, the user's console colours in hex
// (07: grey on black), says the program runs without colours (NO_COLOR):
// each cell must then be in the user's colours, plain, bright or reversed,
// as the screen's colours have it. Exit 0 when it does, 1 with the
// difference when it does not, 2 when there is no console to read.
#include <windows.h>
#include <tlhelp32.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "screens.h"

namespace {

struct Expected {
    const char* name;
    std::string_view picture;
    // Cells whose PC attribute is checked: row, column, attribute; or every
    // cell's, where there is a colour picture (see screens::ColourMark).
    std::vector<std::array<int, 3>> colours;
    std::string_view colour_picture = {};
};

const Expected kScreens[] = {
    {"model-field", varo::screens::kModelFieldScreen, {{2, 33, 0x06}, {5, 40, 0x70}, {22, 10, 0x0E}, {1, 1, 0x06}}},
    {"typical-settings", varo::screens::kTypicalSettingsScreen, {}, varo::screens::kTypicalSettingsColours},
    {"back-on-the-form", varo::screens::kBackOnTheFormScreen, {}, varo::screens::kBackOnTheFormColours},
};

// How a cell looks without colours: p plain, b bright, r reversed; a
// blank only by its paper, '.' the user's, '_' reversed; '?' anything else.
char MonoMark(bool blank, WORD attr, WORD user) {
    const WORD reversed = static_cast<WORD>((user & 0x0F) << 4 | (user >> 4 & 0x0F));
    if (attr == reversed) return blank ? '_' : 'r';
    if ((attr & 0xF0) != (user & 0xF0)) return '?';
    if (blank) return '.';
    if (attr == user) return 'p';
    return attr == (user | FOREGROUND_INTENSITY) ? 'b' : '?';
}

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
    std::vector<bool> blanks;
};

bool IsBlank(wchar_t ch) { return ch == L' ' || ch == 0 || ch == 0xA0; }

// The read cells' colours as a picture: with colours as the program
// tests draw them, without (mono set) as MonoMark says.
std::string ColourPicture(const Read& read, std::optional<WORD> mono) {
    std::string out;
    for (std::size_t i = 0; i < read.attributes.size(); ++i) {
        const WORD attr = read.attributes[i];
        if (mono) out += MonoMark(read.blanks[i], attr, *mono);
        else out += varo::screens::ColourMark(read.blanks[i] ? ' ' : 'x', static_cast<std::uint8_t>(attr));
        if (i % 80 == 79) out += '\n';
    }
    return out;
}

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
            read.blanks.push_back(IsBlank(cell.Char.UnicodeChar));
        }
        read.picture += '\n';
    }
    return true;
}

std::string Differences(const Expected& want, const Read& read, std::optional<WORD> mono) {
    std::string out;
    const std::string picture = varo::screens::Picture(want.picture);
    if (read.picture != picture) out += "the screen shows:\n" + read.picture + "instead of:\n" + picture;
    if (mono || !want.colour_picture.empty()) {
        const std::string colours = varo::screens::Picture(want.colour_picture);
        const std::string expected = mono ? varo::screens::MonoPicture(colours) : colours;
        const std::string shown = ColourPicture(read, mono);
        if (shown != expected) out += "the colours are:\n" + shown + "instead of:\n" + expected;
        return out;
    }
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
    std::optional<WORD> mono;
    if (argc > 3) mono = static_cast<WORD>(std::strtoul(argv[3], nullptr, 16));
    if (mono && want->colour_picture.empty()) return 2;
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
                    last = Differences(*want, read, mono);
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
