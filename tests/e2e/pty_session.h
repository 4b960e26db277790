// A program on a pseudo-terminal, its screen read back through libvterm, answering as a terminal of the tests' table.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "terminal_rows.h"

namespace varo::e2e {

struct ScreenCell {
    std::u32string text;  // the cell's character (a blank for an empty cell)
    int fg = -1;          // palette index, -1 for the terminal's default
    int bg = -1;
    bool bold = false, reverse = false, blink = false;
};

struct SessionOptions {
#ifdef VARO_BINARY
    std::string program = VARO_BINARY;  // the built program, in the end-to-end tests
#else
    std::string program;
#endif
    std::vector<std::string> args;
    std::map<std::string, std::string> env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    int rows = 25;
    int columns = 80;
    // Keep stdin away from the terminal, to see the program refuse it.
    bool stdin_not_a_tty = false;
    // What the user's terminal was set to before the program started
    // ("\x1b[?12l": a steady cursor), fed to the screen alone.
    std::string users_settings;
    // The terminal whose answers the session gives to the program's
    // questions (its palette's as xterm's): xterm's, unless another is named.
    const terminals::TerminalRow* terminal = &terminals::kTerminalRows[0];
    // False: a terminal that keeps one screen (screen's default), where the
    // shell goes on in what the program left.
    bool alternate_screen = true;
    // Answers held back until ReleaseAnswers, as from far away.
    bool hold_answers = false;
};

// How long a test waits for what it awaits: a busy two-core machine takes
// seconds for what an idle one does at once.
inline constexpr int kPatienceMs = 30000;

// A program on a pseudo-terminal, as a shell runs a job: its own
// process group in the foreground of the terminal's session. What it writes
// is fed to libvterm, which keeps the screen a person would see.
class PtySession {
public:
    explicit PtySession(SessionOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void Send(std::string_view bytes);
    // Gives the answers held back so far, and every later one at once.
    void ReleaseAnswers();
    const terminals::TerminalRow& Terminal() const { return *terminal_; }
    const std::string& Term() const { return term_; }
    const std::map<std::string, std::string>& Env() const { return env_; }
    // Whether the program has asked a question that this terminal answers.
    bool Asked() const { return questions_read_ > 0; }
    // Types a key script ("<Right><Enter>171.4875<Enter>", the names of the
    // PC key table) as this terminal sends the keys: their terminfo strings;
    // keys held with Shift, Ctrl or Alt (<S-Left>, <C-M-F1>) as xterm sends them.
    void Type(std::string_view script);
    // The session's terminfo string of that name, with parameters, as the
    // program would write it: tests compare with these, not with the bytes
    // of one ncurses version's entry.
    std::string Cap(const char* name) const;
    std::string Cap(const char* name, int parameter) const;
    std::string Cap(const char* name, int first, int second) const;
    std::string Cap(const char* name, const char* parameter) const;
    // Reads output until the program has read all that was sent to it and
    // waits again (for a key, or stopped, or ended) with nothing more to
    // read: every answer to what was sent has then been read. False when
    // that did not come within limit_ms.
    [[nodiscard]] bool Settle(int limit_ms = kPatienceMs);
    // Reads output until nothing has come for quiet_ms (or until limit):
    // for programs of others, whose waits cannot be told.
    void ReadUntilQuiet(int quiet_ms, int limit_ms);
    // Reads output until pred holds; false when limit_ms passed first.
    bool WaitFor(const std::function<bool()>& pred, int limit_ms = kPatienceMs);
    bool WaitForText(int row, const std::string& utf8, int limit_ms = kPatienceMs);

    std::string RowText(int row) const;  // UTF-8, 1-based row, trailing blanks kept
    ScreenCell Cell(int row, int column) const;
    int CursorRow() const;
    int CursorColumn() const;
    bool CursorVisible() const { return cursor_visible_; }
    int CursorShape() const { return cursor_shape_; }
    bool CursorBlinks() const { return cursor_blinks_; }
    bool AltScreen() const { return alt_screen_; }
    int Bells() const { return bells_; }
    // When each bell was read from the terminal.
    const std::vector<std::chrono::steady_clock::time_point>& BellTimes() const { return bell_times_; }
    // Where in Output() each bell ended: what the program wrote before it
    // and after it, whenever it was read.
    const std::vector<std::size_t>& BellEnds() const { return bell_ends_; }
    const std::string& Output() const { return output_; }
    std::size_t OutputSize() const { return output_.size(); }

    // The terminal's modes as the program left them (read through the master).
    termios Modes() const;
    void SetModes(const termios& modes) const;
    static termios CookedModes();

    void Resize(int rows, int columns);
    void Signal(int sig) const;
    void CloseTerminal();
    pid_t Pid() const { return job_; }
    // 'R', 'S', 'T' (stopped) ... from /proc, or 0 when the job is gone.
    char ProcessState() const;
    long VoluntarySwitches() const;

    // Waits for the job to end: its exit code, or 128 + signal when killed.
    // -1 when it did not end within limit_ms.
    int WaitExit(int limit_ms = kPatienceMs);
    bool Exited() const { return exit_status_ != -1; }

private:
    bool Pump(int timeout_ms);
    // What the terminal shows of the bytes written.
    std::string Shown(std::string_view written) const;
    void AnswerQuestions();
    long ProcNumber(const char* file, const std::string& name) const;
    // Bytes the job has read, from /proc (-1 once it is gone).
    long CharactersRead() const;
    void ExpectRead(std::size_t bytes);
    // Whether the job is blocked waiting for input, stopped or gone.
    bool Waiting() const;

    int master_ = -1;
    pid_t leader_ = -1;
    pid_t job_ = -1;
    int exit_status_ = -1;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string output_;
    const terminals::TerminalRow* terminal_;
    bool hold_answers_;
    std::string held_answers_;
    bool alternate_screen_;
    std::size_t questions_read_ = 0;  // output before this has been answered
    long awaited_reads_ = 0;          // the job has read all that was sent once it has read this much
    bool cursor_visible_ = true;
    int cursor_shape_ = 0;
    bool cursor_blinks_ = false;
    bool alt_screen_ = false;
    int bells_ = 0;
    std::vector<std::chrono::steady_clock::time_point> bell_times_;
    std::vector<std::size_t> bell_ends_;
    std::size_t fed_ = 0;  // Output() up to here is fed to the screen
    int rows_;
    int columns_;
    std::string term_;
    std::map<std::string, std::string> env_;

    friend int OnTermProp(VTermProp, VTermValue*, void*);
    friend int OnBell(void*);
};

std::string Utf8(const std::u32string& text);
// A file's bytes, "" where it cannot be read.
std::string ReadFile(const std::string& path);
// The terminal modes that matter compared: flags and control characters.
bool SameBits(const termios& a, const termios& b);

}  // namespace varo::e2e
