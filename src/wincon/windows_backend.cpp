// The Windows console backend: its own screen buffer, keys, tones, colours and every way out.
#include "wincon/windows_backend.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "console/cp437.h"
#include "console/monochrome.h"

namespace varo {
namespace {

// Set when the console is taken over, signalled by the control handler
// (its own thread) for Ctrl-C, Ctrl-Break and closing the window.
HANDLE g_stop_event = nullptr;
std::atomic<int> g_stop_code{0};

BOOL WINAPI OnControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: g_stop_code = 130; break;                 // as SIGINT
        case CTRL_BREAK_EVENT: g_stop_code = 131; break;             // as SIGQUIT
        default: g_stop_code = 129; break;                           // the window closes, or the session ends
    }
    SetEvent(g_stop_event);
    // After a close the system ends the process once the handler returns:
    // give the main thread the moment it needs to put the console back.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(500);
    return TRUE;
}

// One tick of the PC's clock, in milliseconds.
constexpr double kTickMs = 1000.0 / 18.2;

// The user's own colours, reversed: the foreground's as paper.
WORD Reversed(WORD colours) { return static_cast<WORD>((colours & 0x0F) << 4 | (colours >> 4 & 0x0F)); }

CursorState CursorFromInfo(const CONSOLE_CURSOR_INFO& info) {
    CursorState c;
    c.visible = info.bVisible != FALSE;
    // A cell has 8 scan lines; the height is the part of them the cursor fills.
    const int lines = std::clamp(static_cast<int>((info.dwSize * 8 + 50) / 100), 1, 8);
    c.start = 8 - lines;
    c.stop = 7;
    return c;
}

// The colours the console had when the program started: text and paper.
WORD UserColours(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) return 0x07;
    return static_cast<WORD>(info.wAttributes & 0xFF);
}

// Whether the buffer interprets VT sequences: the flag is set, and a
// sequence written leaves the cursor where it was. Some consoles (wine's)
// take the flag and print the sequence as text.
bool TakesVirtualTerminal(HANDLE buffer) {
    DWORD mode = 0;
    GetConsoleMode(buffer, &mode);
    const DWORD plain = mode & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (!SetConsoleMode(buffer, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        SetConsoleMode(buffer, plain);
        return false;
    }
    SetConsoleCursorPosition(buffer, COORD{0, 0});
    DWORD written = 0;
    WriteConsoleA(buffer, "\x1b[0 q", 5, &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const bool interpreted = GetConsoleScreenBufferInfo(buffer, &info) && info.dwCursorPosition.X == 0;
    if (!interpreted) {
        SetConsoleMode(buffer, plain);
        FillConsoleOutputCharacterW(buffer, L' ', 5, COORD{0, 0}, &written);
    }
    return interpreted;
}

// The PC's colour 6 is brown, where the console's is olive (128,128,0).
constexpr int kBrownIndex = 6;
constexpr COLORREF kPcBrown = RGB(170, 85, 0);
// Where the console takes VT: colour 3 of the terminal's palette (its
// yellow, the console's 6) set to the PC's brown, and given back.
constexpr std::string_view kBrownPalette = "\x1b]4;3;rgb:aa/55/00\x1b\\";
constexpr std::string_view kPaletteGivenBack = "\x1b]104;3\x1b\\";

// Entry `index` of the console's colour table; nothing where it has none.
std::optional<COLORREF> ColourTableEntry(HANDLE buffer, int index) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info)) return std::nullopt;
    return info.ColorTable[index];
}

void SetColourTableEntry(HANDLE buffer, int index, COLORREF colour) {
    CONSOLE_SCREEN_BUFFER_INFOEX info{};
    info.cbSize = sizeof info;
    if (!GetConsoleScreenBufferInfoEx(buffer, &info) || info.ColorTable[index] == colour) return;
    info.ColorTable[index] = colour;
    // The window is read inclusive and set exclusive: as read, it would
    // shrink. (Wine's console takes it as read and keeps no colour table:
    // there the call fails and changes nothing.)
    ++info.srWindow.Right;
    ++info.srWindow.Bottom;
    SetConsoleScreenBufferInfoEx(buffer, &info);
}

void WriteSequence(HANDLE buffer, std::string_view sequence) {
    DWORD written = 0;
    WriteConsoleA(buffer, sequence.data(), static_cast<DWORD>(sequence.size()), &written, nullptr);
}

}  // namespace

TonePlayer::TonePlayer() : thread_(&TonePlayer::Run, this) {}

TonePlayer::~TonePlayer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    changed_.notify_all();
    thread_.join();
}

void TonePlayer::Play(int frequency_hz, int ticks) {
    {
        const std::lock_guard lock(mutex_);
        if (pending_.size() >= static_cast<std::size_t>(kMostPendingTones)) return;
        pending_.emplace_back(frequency_hz, ticks);
    }
    changed_.notify_one();
}

void TonePlayer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        const auto [frequency, ticks] = pending_.front();
        pending_.pop_front();
        lock.unlock();
        // Beep takes 37 Hz to 32767 Hz and blocks for the tone's length.
        Beep(static_cast<DWORD>(std::clamp(frequency, 37, 32767)),
             static_cast<DWORD>(std::max(1.0, ticks * kTickMs)));
        lock.lock();
    }
}

WindowsBackend::WindowsBackend(HANDLE input, HANDLE output, BackendSettings settings)
    : input_(input), original_output_(output), settings_(std::move(settings)) {
    if (!GetConsoleMode(input_, &saved_input_mode_)) throw SessionEnd{kDisplayFailedExitCode};
    saved_output_code_page_ = GetConsoleOutputCP();
    GetConsoleCursorInfo(original_output_, &saved_cursor_);
    initial_cursor_ = CursorFromInfo(saved_cursor_);
    if (settings_.no_colour) user_colours_ = UserColours(original_output_);
    g_stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    buffer_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE || g_stop_event == nullptr || wake_event_ == nullptr)
        throw SessionEnd{kDisplayFailedExitCode};
    SetConsoleCtrlHandler(OnControl, TRUE);
    // Keys as typed: no line editing, no echo; Ctrl-C stays a control
    // event, so it takes the orderly way out; window size changes come in.
    SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    virtual_terminal_ = TakesVirtualTerminal(buffer_);
    SetConsoleActiveScreenBuffer(buffer_);
    if (!settings_.no_colour) ShowBrown();
    QuerySize();
}

// The console's colour table is the console's, not the buffer's: the
// user's entry is kept to be given back. Windows Terminal draws the
// colours from its own palette, which VT sets; the console window from the
// table, which VT sets too where it is taken.
void WindowsBackend::ShowBrown() {
    users_brown_ = ColourTableEntry(original_output_, kBrownIndex);
    SetColourTableEntry(buffer_, kBrownIndex, kPcBrown);
    if (virtual_terminal_) WriteSequence(buffer_, kBrownPalette);
}

void WindowsBackend::GiveBrownBack() {
    if (virtual_terminal_ && !settings_.no_colour) WriteSequence(buffer_, kPaletteGivenBack);
    if (users_brown_) SetColourTableEntry(original_output_, kBrownIndex, *users_brown_);
}

WindowsBackend::~WindowsBackend() {
    Restore();
    CloseHandle(wake_event_);
}

void WindowsBackend::Restore() {
    if (restored_) return;
    restored_ = true;
    // Windows Terminal takes the cursor's shape from VT only: the user's own comes back.
    if (virtual_terminal_) WriteSequence(buffer_, "\x1b[0 q");
    GiveBrownBack();
    SetConsoleActiveScreenBuffer(original_output_);
    SetConsoleCursorInfo(original_output_, &saved_cursor_);
    SetConsoleMode(input_, saved_input_mode_);
    SetConsoleOutputCP(saved_output_code_page_);
    FlushConsoleInputBuffer(input_);
    CloseHandle(buffer_);
    SetConsoleCtrlHandler(OnControl, FALSE);
}

void WindowsBackend::Finish() { Restore(); }

void WindowsBackend::QuerySize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info)) {
        // The window, not the buffer (often 9001 rows high), is what shows.
        rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
        columns_ = info.srWindow.Right - info.srWindow.Left + 1;
        // No scrollback on the program's own buffer: it is the window.
        const COORD size{static_cast<SHORT>(columns_), static_cast<SHORT>(rows_)};
        if (info.dwSize.X != size.X || info.dwSize.Y != size.Y) {
            SMALL_RECT window{0, 0, static_cast<SHORT>(columns_ - 1), static_cast<SHORT>(rows_ - 1)};
            SetConsoleWindowInfo(buffer_, TRUE, &window);
            SetConsoleScreenBufferSize(buffer_, size);
        }
    }
    placement_ = Placement::For(rows_, columns_, settings_.spare_row);
    shown_.Forget();
    too_small_shown_ = false;
}

// The PC attribute is the console's, but for bit 7: the PC's blink, which
// the console would show as a bright background. The text stays steady.
// Without colours the cell is in the user's, plain, bright or reversed.
WORD WindowsBackend::ConsoleAttribute(std::uint8_t attr) const {
    if (!user_colours_) return static_cast<WORD>(attr & 0x7F);
    switch (MonoLookOf(attr)) {
        case MonoLook::kPlain: break;
        case MonoLook::kBright: return static_cast<WORD>(*user_colours_ | FOREGROUND_INTENSITY);
        case MonoLook::kReverse: return Reversed(*user_colours_);
    }
    return *user_colours_;
}

// The whole buffer blank in the program's black (the user's paper without
// colours): the margins of a larger window, or the too-small page.
void WindowsBackend::ClearBuffer() {
    const DWORD cells = static_cast<DWORD>(rows_) * static_cast<DWORD>(columns_);
    DWORD done = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(buffer_, ConsoleAttribute(0x07), cells, COORD{0, 0}, &done);
}

// Each row that changed is written whole: a call costs the same for 80
// cells as for 5, and wine's terminal view places a run that starts inside
// a row wrongly.
void WindowsBackend::DrawCells() {
    if (shown_.NothingKnown()) ClearBuffer();
    for (int r = 1; r <= kRows; ++r) {
        if (r == placement_.left_out || !shown_.TakeRow(*screen_, r)) continue;
        std::array<CHAR_INFO, kColumns> row{};
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = screen_->At(r, c);
            row[static_cast<std::size_t>(c - 1)].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.ch));
            row[static_cast<std::size_t>(c - 1)].Attributes = ConsoleAttribute(cell.attr);
        }
        const SHORT top = static_cast<SHORT>(placement_.DisplayRow(r) - 1);
        const SHORT left = static_cast<SHORT>(placement_.DisplayColumn(1) - 1);
        SMALL_RECT area{left, top, static_cast<SHORT>(left + kColumns - 1), top};
        WriteConsoleOutputW(buffer_, row.data(), COORD{kColumns, 1}, COORD{0, 0}, &area);
    }
}

void WindowsBackend::SetCursorShape(bool visible, int start, int stop) {
    CONSOLE_CURSOR_INFO info{};
    const int lines = std::clamp(stop - start + 1, 1, 8);
    info.dwSize = static_cast<DWORD>(std::clamp(lines * 100 / 8, 1, 100));
    info.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(buffer_, &info);
    if (virtual_terminal_ && visible) {
        // Windows Terminal ignores the height; a steady block or underline.
        WriteSequence(buffer_, lines >= 4 ? "\x1b[2 q" : "\x1b[4 q");
    }
}

void WindowsBackend::PlaceCursor() {
    const bool shape_shown = shown_.ShapeShown(cursor_);
    if (!shown_.TakeCursor(cursor_)) return;
    const int row = std::clamp(cursor_.row, 1, kRows), column = std::clamp(cursor_.column, 1, kColumns);
    if (cursor_.visible)
        SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(placement_.DisplayColumn(column) - 1),
                                                static_cast<SHORT>(placement_.DisplayRow(row) - 1)});
    if (!shape_shown) SetCursorShape(cursor_.visible, cursor_.start, cursor_.stop);
}

void WindowsBackend::DrawTooSmall() {
    if (too_small_shown_) return;
    too_small_shown_ = true;
    ClearBuffer();
    DWORD done = 0;
    for (const PageLine& line : TooSmallPage(settings_, rows_, columns_))
        WriteConsoleOutputCharacterA(buffer_, line.text.data(), static_cast<DWORD>(line.text.size()),
                                     COORD{static_cast<SHORT>(line.column - 1), static_cast<SHORT>(line.row - 1)}, &done);
    SetCursorShape(false, 6, 7);
    shown_.ForgetCursor();
}

void WindowsBackend::Present() {
    if (screen_ == nullptr) return;
    if (!placement_.fits) {
        DrawTooSmall();
        return;
    }
    DrawCells();
    PlaceCursor();
}

void WindowsBackend::TakeRecord(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        QuerySize();
        return;
    }
    if (record.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    // A character typed by its code with Alt and the keypad comes as Alt
    // is let go; every other key as it goes down.
    const bool typed_by_code = !k.bKeyDown && k.wVirtualKeyCode == VK_MENU && k.uChar.UnicodeChar != 0;
    if (!k.bKeyDown && !typed_by_code) return;
    const std::optional<char32_t> character = surrogates_.Take(static_cast<char16_t>(k.uChar.UnicodeChar));
    if (!character) return;  // the rest of the character comes next
    if (typed_by_code) {
        // Made in place: a key moved in from a character makes GCC 12 warn
        // falsely of an uninitialised string.
        keys_.emplace_back(std::in_place_type<char32_t>, *character);
        return;
    }
    const DWORD state = k.dwControlKeyState;
    ConsoleKeyEvent event;
    event.virtual_key = k.wVirtualKeyCode;
    event.scan_code = k.wVirtualScanCode;
    event.character = *character;
    event.ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    event.alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    event.shift = (state & SHIFT_PRESSED) != 0;
    event.alt_gr = (state & RIGHT_ALT_PRESSED) != 0 && (state & LEFT_CTRL_PRESSED) != 0;
    if (event.alt_gr) event.ctrl = false;
    const std::optional<DisplayKey> key = KeyOfEvent(event);
    if (!key) return;
    for (WORD i = 0; i < std::max<WORD>(1, k.wRepeatCount); ++i) keys_.push_back(*key);
}

bool WindowsBackend::ReadInput(DWORD timeout_ms) {
    const HANDLE handles[] = {g_stop_event, input_, wake_event_};
    const DWORD ready = WaitForMultipleObjects(3, handles, FALSE, timeout_ms);
    if (ready == WAIT_TIMEOUT) return false;
    if (ready == WAIT_OBJECT_0) throw SessionEnd{g_stop_code.load()};
    if (ready == WAIT_OBJECT_0 + 2) return true;  // woken: the timed backend says why
    if (ready != WAIT_OBJECT_0 + 1) throw SessionEnd{kInputEndedExitCode};  // never spin on a failed wait
    std::array<INPUT_RECORD, 64> records;
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count))
        throw SessionEnd{kInputEndedExitCode};
    for (DWORD i = 0; i < count; ++i) TakeRecord(records[i]);
    return true;
}

std::optional<DisplayKey> WindowsBackend::NextKey() {
    if (keys_.empty()) return std::nullopt;
    DisplayKey key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void WindowsBackend::Redraw() {
    shown_.Forget();
    too_small_shown_ = false;
}

bool WindowsBackend::AwaitInput(std::optional<Clock::time_point> until) {
    DWORD timeout = INFINITE;
    if (until) {
        // The time may have passed since the caller looked: then no wait at all.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
        timeout = left > 0 ? static_cast<DWORD>(left) : 0;
    }
    return ReadInput(timeout);
}

void WindowsBackend::Tone(int frequency_hz, int ticks) { tones_.Play(frequency_hz, ticks); }

}  // namespace varo
