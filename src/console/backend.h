#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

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

// A display that waits for keys until a point in time: both waits are one
// loop, the same on every platform, over the steps each display has.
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

protected:
    // What the program shows, for the display to present and redraw.
    const Screen* screen_ = nullptr;
    CursorState cursor_;

private:
    // Shows the screen and the cursor, then the next key, or "" once `until`
    // has passed. The redraw key redraws; keys typed while the screen does
    // not fit are not acted on.
    KeyCode WaitKeyUntil(const Screen& screen, const CursorState& cursor, std::optional<Clock::time_point> until) {
        screen_ = &screen;
        cursor_ = cursor;
        for (;;) {
            Present();
            if (const std::optional<KeyCode> key = NextKey()) {
                if (*key == KeyCode(1, kRedrawKey)) Redraw();
                else if (Fits()) return *key;
                continue;
            }
            if (!until && woken_.exchange(false)) return KeyCode();
            if (until && Clock::now() >= *until) return KeyCode();
            AwaitInput(until);
        }
    }

    // Brings the display up to screen_ and cursor_.
    virtual void Present() = 0;
    // A key already read, if any.
    virtual std::optional<KeyCode> NextKey() = 0;
    // Forgets what the display shows, so that the next Present draws it all.
    virtual void Redraw() = 0;
    // Whether the screen fits the display.
    virtual bool Fits() const = 0;
    // Blocks until input comes, or at most until `until`, or Interrupt.
    virtual void AwaitInput(std::optional<Clock::time_point> until) = 0;
    // Ends AwaitInput early; called from any thread.
    virtual void Interrupt() = 0;

    std::atomic<bool> woken_{false};
};

}  // namespace varo
