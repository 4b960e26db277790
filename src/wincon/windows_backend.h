// The Windows console backend and its tone player.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/backend.h"
#include "console/key_events.h"
#include "console/open_backend.h"
#include "console/placement.h"
#include "console/shown_screen.h"

namespace varo {

// Plays the PC's tones with Beep, one after another, off the key path:
// Beep blocks for the tone's length.
class TonePlayer {
public:
    TonePlayer();
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;
    void Play(int frequency_hz, int ticks);

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<int, int>> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

// The Windows console: the 80x25 cells written with WriteConsoleOutputW on
// a screen buffer of the program's own, keys from ReadConsoleInputW, the
// cursor's height, tones through Beep. The destructor (and Ctrl-C,
// Ctrl-Break) puts the user's console back as it was.
class WindowsBackend : public TimedBackend {
public:
    WindowsBackend(HANDLE input, HANDLE output, BackendSettings settings);
    ~WindowsBackend() override;
    WindowsBackend(const WindowsBackend&) = delete;
    WindowsBackend& operator=(const WindowsBackend&) = delete;

    void Tone(int frequency_hz, int ticks) override;
    CursorState InitialCursor() const override { return initial_cursor_; }
    void Finish() override;

private:
    void Present() override;
    std::optional<DisplayKey> NextKey() override;
    void Redraw() override;
    bool Fits() const override { return placement_.fits; }
    bool AwaitInput(std::optional<Clock::time_point> until) override;
    void Interrupt() override { SetEvent(wake_event_); }
    WORD ConsoleAttribute(std::uint8_t attr) const;
    void ClearBuffer();
    void DrawCells();
    void DrawTooSmall();
    void PlaceCursor();
    void SetCursorShape(bool visible, int start, int stop);
    void QuerySize();
    // Reads what the console has: false when nothing came before the wait ended.
    bool ReadInput(DWORD timeout_ms);
    void TakeRecord(const INPUT_RECORD& record);
    void Restore();
    // The PC's brown for colour 6 while the program runs, and the user's after.
    void ShowBrown();
    void GiveBrownBack();

    HANDLE input_;
    HANDLE original_output_;
    HANDLE buffer_ = INVALID_HANDLE_VALUE;
    HANDLE wake_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // set by Interrupt
    BackendSettings settings_;
    DWORD saved_input_mode_ = 0;
    UINT saved_output_code_page_ = 0;
    CONSOLE_CURSOR_INFO saved_cursor_{};
    CursorState initial_cursor_;
    // Set without colours (NO_COLOR): the console's own at the start.
    std::optional<WORD> user_colours_;
    bool virtual_terminal_ = false;  // the buffer takes VT sequences (Windows Terminal's cursor shape)
    std::optional<COLORREF> users_brown_;  // the console's colour 6 before the program
    bool restored_ = false;

    ShownScreen shown_;
    int rows_ = kRows, columns_ = kColumns;
    Placement placement_;
    bool too_small_shown_ = false;
    std::deque<DisplayKey> keys_;
    SurrogateJoiner surrogates_;
    TonePlayer tones_;
};

}  // namespace varo
