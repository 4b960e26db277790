#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "console/pc_keys.h"
#include "console/screen.h"

namespace varo {

struct CursorState {
    int row = 1;
    int column = 1;
    bool visible = true;
    int start = 6;  // first and last scan line of the shape, 0 to 31
    int stop = 7;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

// Tones that may wait for the one before; the rest merge into them, as keys
// past the PC's 15-key buffer did, so a paste of refused keys falls silent
// within a second.
inline constexpr int kMostPendingTones = 15;

// Thrown out of a key wait when the program must end without its own way
// out: input ended, or a signal asked it to stop. Carries the exit code.
struct SessionEnd {
    int exit_code;
};

// Exit code when the display's input ends or fails.
inline constexpr int kInputEndedExitCode = 1;
// Exit code when the display cannot be taken over.
inline constexpr int kDisplayFailedExitCode = 2;

// Connects the console to the world: a terminal, the Windows console, or
// a test script.
class Backend {
public:
    virtual ~Backend() = default;
    // Shows the screen and the cursor, then blocks until a key comes, or
    // until Wake: then "".
    virtual KeyCode WaitKey(const Screen& screen, const CursorState& cursor) = 0;
    // The same, waiting at most `wait`: "" when no key came in time.
    // A display that cannot time a wait waits for the key.
    virtual KeyCode WaitKeyFor(const Screen& screen, const CursorState& cursor, std::chrono::milliseconds) {
        return WaitKey(screen, cursor);
    }
    // Ends the WaitKey in progress, or else the next one, from any thread:
    // how work running beside the screen (a print) gets its answer seen. A
    // timed wait runs its time, so a wake it missed cannot cut short what it
    // shows. A display that never blocks has nothing to end.
    virtual void Wake() {}
    // A key that is already waiting, or "" at once.
    virtual KeyCode PollKey() = 0;
    // A tone of the PC speaker: frequency in Hz, length in clock ticks of
    // 1/18.2 s. It follows the tone before it and never holds up the caller.
    virtual void Tone(int frequency_hz, int ticks) = 0;
    // The display's normal cursor shape before the program changes it.
    virtual CursorState InitialCursor() const { return {}; }
    // The program's own way out: the display as the user had it, blank.
    virtual void Finish() {}
};

// Ctrl-L: draw the whole screen again, as full-screen terminal programs do.
inline constexpr char kRedrawKey = '\x0c';

// What a display reads from its keyboard: a PC key code, or a character
// typed, as the Unicode character it is.
using DisplayKey = std::variant<KeyCode, char32_t>;

// The PC's rule for a typed character: ASCII is itself; a character that
// code page 437 has is typed as its byte; any other is a key nothing
// accepts, refused with the tone. Code page 437's glyphs below 0x20 (the
// smiley, the note) are never typed: those bytes are the control keys.
KeyCode KeyOfTypedCharacter(char32_t character);
// The PC key code of what a display read.
KeyCode PcKeyOf(const DisplayKey& key);

// A display that waits for keys until a point in time: both waits and the
// poll are one loop, the same on every platform, over the steps each
// display has. The redraw key redraws and is never given to the program;
// keys typed while the screen does not fit are not acted on; a typed
// character becomes a PC key by the PC's rule.
class TimedBackend : public Backend {
public:
    using Clock = std::chrono::steady_clock;
    KeyCode WaitKey(const Screen& screen, const CursorState& cursor) final {
        return WaitKeyUntil(screen, cursor, std::nullopt);
    }
    KeyCode WaitKeyFor(const Screen& screen, const CursorState& cursor, std::chrono::milliseconds wait) final {
        return WaitKeyUntil(screen, cursor, Clock::now() + wait);
    }
    void Wake() final {
        woken_.store(true);
        Interrupt();
    }
    // Takes what input already waits without blocking or drawing; a redraw
    // key there is drawn at the next wait.
    KeyCode PollKey() final;

protected:
    // What the program shows, for the display to present and redraw.
    const Screen* screen_ = nullptr;
    CursorState cursor_;

private:
    // Shows the screen and the cursor, then the next key, or "" once `until`
    // has passed.
    KeyCode WaitKeyUntil(const Screen& screen, const CursorState& cursor, std::optional<Clock::time_point> until);
    // The key for the program, or nothing where the loop takes it itself.
    std::optional<KeyCode> ForProgram(const DisplayKey& key);

    // Brings the display up to screen_ and cursor_.
    virtual void Present() = 0;
    // A key already read, if any.
    virtual std::optional<DisplayKey> NextKey() = 0;
    // Forgets what the display shows, so that the next Present draws it all.
    virtual void Redraw() = 0;
    // Whether the screen fits the display.
    virtual bool Fits() const = 0;
    // Blocks until input comes, or at most until `until` (at once when it
    // has passed), or Interrupt; whether any came.
    virtual bool AwaitInput(std::optional<Clock::time_point> until) = 0;
    // Ends AwaitInput early; called from any thread.
    virtual void Interrupt() = 0;

    std::atomic<bool> woken_{false};
};

}  // namespace varo
