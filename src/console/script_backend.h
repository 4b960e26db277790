#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace varo {

// Exit code when a script runs out of keys while the program waits.
inline constexpr int kScriptEndedExitCode = 3;
// <Pause> in a script.
inline constexpr std::string_view kScriptPause{"\0\xff\xff", 3};

// Parses a key script: plain characters, and names in angle brackets for
// the other keys (<Enter>, <Esc>, <Tab>, <S-Tab>, <BS>, <Up>, <Down>,
// <Left>, <Right>, <Home>, <End>, <PgUp>, <PgDn>, <Ins>, <Del>, <C-Home>,
// <C-End>, <F1>..<F12>, <Print>, <C-a>..<C-z>, <lt>, <gt>, <hex:NN..>), and
// <Pause>: no key for as long as a timed wait waits. An unknown name is
// kept as its literal text.
std::vector<KeyCode> ParseKeyScript(std::string_view script);

// Feeds scripted keys to the program and records what it shows and rings.
// When the script runs out, the program's wait ends the run.
class ScriptBackend : public Backend {
public:
    explicit ScriptBackend(std::vector<KeyCode> keys, CursorState initial = {});

    KeyCode WaitKey(const Screen& screen, const CursorState& cursor) override;
    KeyCode WaitKeyFor(const Screen& screen, const CursorState& cursor, std::chrono::milliseconds wait) override;
    KeyCode PollKey() override;
    // A wake ends the next plain wait, after its observer has seen the screen.
    void Wake() override { woken_ = true; }
    void Tone(int, int) override { ++bells_; }
    CursorState InitialCursor() const override { return initial_; }

    // Called before each key is handed over, with the screen as presented.
    void OnWait(std::function<void(const Screen&, const CursorState&)> observer) { observer_ = std::move(observer); }
    // Keys read through PollKey come only from this queue, so typed-ahead
    // keys can be tested apart from the script.
    void TypeAhead(std::vector<KeyCode> keys) { typed_ahead_ = std::move(keys); }

    int bells() const { return bells_; }
    std::size_t keys_left() const { return keys_.size() - next_; }

private:
    KeyCode NextScripted();

    std::vector<KeyCode> keys_;
    std::vector<KeyCode> typed_ahead_;
    std::size_t next_ = 0;
    int bells_ = 0;
    std::atomic<bool> woken_{false};
    CursorState initial_;
    std::function<void(const Screen&, const CursorState&)> observer_;
};

}  // namespace varo
