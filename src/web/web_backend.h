// The browser page as the PC's screen, keyboard and speaker.
#pragma once

#include <deque>
#include <optional>

#include "console/backend.h"
#include "console/key_events.h"
#include "console/shown_screen.h"

namespace varo {

// The page (page.js) shows the rows and the cursor, queues the keys it is
// given as Windows key events, and plays the tones. The program's wait
// suspends it until a key or the deadline comes (Asyncify), so the browser
// stays responsive and nothing spins while it waits.
class WebBackend : public TimedBackend {
public:
    void Tone(int frequency_hz, int ticks) override;
    void Finish() override;

private:
    void Present() override;
    std::optional<DisplayKey> NextKey() override;
    void Redraw() override;
    // The page scales the screen to its width: it always fits.
    bool Fits() const override { return true; }
    bool AwaitInput(std::optional<Clock::time_point> until) override;
    // The page has one thread: this comes from the program's own.
    void Interrupt() override;
    // Moves the page's queued key events into keys_.
    void TakeEvents();
    void DrawRow(int row);
    void PlaceCursor();

    ShownScreen shown_;
    std::deque<DisplayKey> keys_;
};

}  // namespace varo
