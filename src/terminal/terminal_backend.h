// The terminal backend: raw mode, the alternate screen, keys and answers, bell, resize, suspend and signals.
#pragma once

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/open_backend.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_questions.h"

namespace varo {

// The real terminal: raw mode, the alternate screen, keys, bell, resize,
// suspend and signals. The destructor (and every fatal signal) puts the
// terminal back as it was. What it asks the terminal is answered beside
// the keys; the screen takes in each answer as it comes.
class TerminalBackend : public TimedBackend {
public:
    TerminalBackend(int in_fd, int out_fd, TermCaps caps, BackendSettings settings);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    // A terminal has only its bell: one for every tone, one clock tick
    // apart, as the PC's tones followed one another; a bell never holds up
    // a key or the screen; at most kMostPendingTones wait.
    void Tone(int, int) override { bells_ = std::min(bells_ + 1, kMostPendingTones); }

    // Restores the terminal and leaves it blank, the cursor at the top left.
    void Finish() override;

private:
    void Enter();
    // `when`: TCSAFLUSH to drop what was typed before the program took the
    // terminal; TCSANOW once it has asked, so the answers stay.
    void ApplyRawModes(int when);
    void Leave();
    void Present() override;
    std::optional<DisplayKey> NextKey() override;
    void Redraw() override;
    bool Fits() const override { return Placement::For(rows_, columns_, settings_.spare_row).fits; }
    bool AwaitInput(std::optional<Clock::time_point> until) override;
    void Interrupt() override;
    void Write(const std::string& bytes);
    bool ReadInput(int timeout_ms);
    // Frames what was read: keys queued for the program, the terminal's
    // answers taken in at once, the screen brought up to what they tell.
    void DecodeInput();
    void TakeAnswer(const std::string& answer);
    // The cursor driven as the terminal's profile and answers allow,
    // what it keeps written to `out`.
    void SettleCursor(std::string& out);
    void ExpireQuestions();
    // Before leaving: the answers to questions already asked, so that none
    // reaches the shell; no longer than their wait.
    void AwaitAnswers();
    // What the fatal-signal handler writes, as things stand now.
    void UpdateEmergencyReset();
    void RingDueBell(std::string& out);
    // How long the next wait for input may block, at most until `until`: -1 for ever.
    int WaitTimeout(std::optional<Clock::time_point> until) const;
    // When held bytes that may start a sequence count as a lone Esc.
    Clock::time_point LoneEscDeadline() const;
    void HandleSignals();
    void Suspend();
    void QuerySize();

    int in_fd_;
    int out_fd_;
    BackendSettings settings_;
    ScreenWriter writer_;
    KeyDecoder decoder_;
    TerminalQuestions questions_;
    bool leaving_ = false;
    std::deque<DisplayKey> keys_;  // framed, not yet given to the program
    termios saved_{};
    bool raw_ = false;
    int rows_ = kRows;
    int columns_ = kColumns;
    int bells_ = 0;
    Clock::time_point next_bell_{};
    Clock::time_point last_input_{};
    bool too_small_shown_ = false;
};

}  // namespace varo
