// The rules every display shares, against a fake display: the redraw key,
// keys typed while the screen does not fit, the time limit, the poll, typed
// characters, the too-small page.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/backend.h"
#include "console/open_backend.h"

namespace varo {
namespace {

using namespace std::chrono_literals;

const DisplayKey kRedraw = KeyCode(1, kRedrawKey);

// What one wait for input brings: keys, and perhaps a new size that fits
// the screen or not.
struct Arrival {
    std::vector<DisplayKey> keys;
    std::optional<bool> fits = std::nullopt;
};

// A display whose input comes in scripted arrivals, one a wait; it writes
// down each step the shared loop takes. With no arrival left a wait lasts
// until its time, and one without a time ends the input.
class FakeDisplay : public TimedBackend {
public:
    explicit FakeDisplay(std::vector<Arrival> arrivals, bool fits = true)
        : arrivals_(arrivals.begin(), arrivals.end()), fits_(fits) {}

    void Tone(int, int) override {}

    std::string steps;  // P present, R redraw, W wait for input
    std::vector<std::optional<Clock::time_point>> waits;
    std::size_t arrivals_left() const { return arrivals_.size(); }

private:
    void Present() override { steps += 'P'; }
    std::optional<DisplayKey> NextKey() override {
        if (ready_.empty()) return std::nullopt;
        DisplayKey key = ready_.front();
        ready_.pop_front();
        return key;
    }
    void Redraw() override { steps += 'R'; }
    bool Fits() const override { return fits_; }
    void Interrupt() override { steps += 'I'; }
    bool AwaitInput(std::optional<Clock::time_point> until) override {
        steps += 'W';
        waits.push_back(until);
        if (arrivals_.empty()) {
            if (!until) throw SessionEnd{kInputEndedExitCode};
            // As a display's wait would: not back before the time, on
            // clocks whose sleeps may end a little early.
            while (Clock::now() < *until) std::this_thread::sleep_for(1ms);
            return false;
        }
        const Arrival next = arrivals_.front();
        arrivals_.pop_front();
        ready_.insert(ready_.end(), next.keys.begin(), next.keys.end());
        if (next.fits) fits_ = *next.fits;
        return true;
    }

    std::deque<Arrival> arrivals_;
    std::deque<DisplayKey> ready_;
    bool fits_;
};

const Screen kScreen{};

// What the display brings, the key the program gets, the steps taken.
struct LoopCase {
    const char* name;
    std::vector<Arrival> arrivals;
    bool fits;
    KeyCode want;
    std::string steps;
};

TEST(TimedBackend, TheKeyWaitsLoop) {
    const LoopCase cases[] = {
        {"a key", {{{KeyCode("a")}}}, true, "a", "PWP"},
        {"the redraw key redraws and waits on", {{{kRedraw}}, {{KeyCode("a")}}}, true, "a", "PWPRPWP"},
        {"keys while the screen does not fit are dropped",
         {{{KeyCode("a"), KeyCode("b")}}, {{KeyCode("c")}, true}}, false, "c", "PWPPPWP"},
        {"the redraw key still redraws while it does not fit", {{{kRedraw}}, {{KeyCode("d")}, true}}, false, "d",
         "PWPRPWP"},
        {"a resize that fits takes the next key", {{{}, true}, {{KeyCode("e")}}}, false, "e", "PWPWP"},
        {"a typed character by the PC's rule", {{{U'\u00e9'}}}, true, "\x82", "PWP"},
    };
    for (const LoopCase& k : cases) {
        FakeDisplay display(k.arrivals, k.fits);
        EXPECT_EQ(display.WaitKey(kScreen, CursorState{}), k.want) << k.name;
        EXPECT_EQ(display.steps, k.steps) << k.name;
        for (const auto& until : display.waits) EXPECT_FALSE(until.has_value()) << k.name << ": WaitKey has no time limit";
    }
}

// The wait with a time limit hands the display the deadline to block until
// (it never spins), and gives "" once it has passed; a key before it comes.
TEST(TimedBackend, TheTimeLimit) {
    using Clock = TimedBackend::Clock;
    {
        FakeDisplay display({});
        const Clock::time_point start = Clock::now();
        EXPECT_EQ(display.WaitKeyFor(kScreen, CursorState{}, 40ms), "");
        const Clock::time_point returned = Clock::now();
        EXPECT_GE(returned - start, 40ms);
        ASSERT_EQ(display.waits.size(), 1u);
        ASSERT_TRUE(display.waits[0].has_value());
        // 40 ms after the call, however late the call ran: the wait ended there.
        EXPECT_GE(*display.waits[0] - start, 40ms);
        EXPECT_LE(*display.waits[0], returned);
        EXPECT_EQ(display.steps, "PWP");
    }
    {
        // Keys that are not for the program do not stretch the deadline.
        FakeDisplay display({{{kRedraw}}, {{KeyCode("a")}, false}});
        EXPECT_EQ(display.WaitKeyFor(kScreen, CursorState{}, 40ms), "");
        ASSERT_GE(display.waits.size(), 3u);
        EXPECT_EQ(display.waits.front(), display.waits.back());
    }
    {
        FakeDisplay display({{{}}, {{KeyCode("z")}}});
        EXPECT_EQ(display.WaitKeyFor(kScreen, CursorState{}, 10s), "z");
        EXPECT_EQ(display.steps, "PWPWP");
    }
}

// A wake ends the untimed wait in progress or the next one with "", once;
// a timed wait runs its time, so a missed wake cannot cut short what it shows.
TEST(TimedBackend, AWakeEndsOnlyTheWaitWithoutATime) {
    {
        FakeDisplay display({{{}}, {{KeyCode("a")}}});
        display.Wake();
        EXPECT_EQ(display.WaitKey(kScreen, CursorState{}), "");
        EXPECT_EQ(display.steps, "IP");
        EXPECT_EQ(display.WaitKey(kScreen, CursorState{}), "a") << "the wake is used up";
    }
    {
        FakeDisplay display({});
        display.Wake();
        const auto start = TimedBackend::Clock::now();
        EXPECT_EQ(display.WaitKeyFor(kScreen, CursorState{}, 30ms), "");
        EXPECT_GE(TimedBackend::Clock::now() - start, 30ms);
    }
}

// The poll takes what already waits, never blocks and never draws: the
// redraw key there is drawn at the next wait, as in the wait.
TEST(TimedBackend, ThePollTakesOnlyWhatWaits) {
    const LoopCase cases[] = {
        {"input that makes no key", {{}}, true, "", "WW"},
        {"a key waits", {{{KeyCode("a")}}}, true, "a", "W"},
        {"the redraw key is not the program's", {{{kRedraw}}}, true, "", "WRW"},
        {"the redraw key, then a key", {{{kRedraw, KeyCode("b")}}}, true, "b", "WR"},
        {"not acted on while the screen does not fit", {{{KeyCode("a")}}}, false, "", "WW"},
        {"a typed character by the PC's rule", {{{U'\u00fc'}}}, true, "\x81", "W"},
    };
    for (const LoopCase& k : cases) {
        FakeDisplay display(k.arrivals, k.fits);
        EXPECT_EQ(display.PollKey(), k.want) << k.name;
        const auto returned = TimedBackend::Clock::now();
        EXPECT_EQ(display.steps, k.steps) << k.name;
        // The fake returns at once with what arrives: a deadline later than
        // that return is a wait the poll asked for.
        for (const auto& until : display.waits) {
            ASSERT_TRUE(until.has_value()) << k.name;
            EXPECT_LE(*until, returned) << k.name << ": a poll waits for nothing";
        }
    }
}

// A typed character: ASCII as itself, what code page 437 has as its byte,
// anything else a key nothing accepts (the tone).
TEST(TypedCharacters, ThePcsRule) {
    struct Case { char32_t typed; KeyCode want; };
    const Case cases[] = {
        {U'7', "7"},          {U'.', "."},          {U'\r', "\r"},         {U'\x7f', "\x7f"},
        {U'\u00e9', "\x82"},  {U'\u00c7', "\x80"},  {U'\u00df', "\xe1"},   {U'\u00a0', "\xff"},
        {U'\u2591', "\xb0"},  {U'\u00b0', "\xf8"},  {U'\u20ac', kUnknownKey},
        {U'\u0436', kUnknownKey},                   {U'\U0001F4FB', kUnknownKey},
        // Code page 437 shows these glyphs for the control bytes: never typed as them.
        {U'\u263a', kUnknownKey}, {U'\u266a', kUnknownKey}, {U'\u2302', kUnknownKey},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(KeyOfTypedCharacter(k.typed), k.want) << "U+" << std::hex << static_cast<unsigned>(k.typed);
        EXPECT_EQ(PcKeyOf(DisplayKey(k.typed)), k.want);
    }
    EXPECT_EQ(PcKeyOf(DisplayKey(KeyCode(PcKeyCode(PcKeyId::kUp)))), PcKeyCode(PcKeyId::kUp));
}

TEST(TooSmallPage, LinesCentredOnTheDisplay) {
    BackendSettings settings;
    settings.too_small = [](int rows, int columns) {
        return std::vector<std::string>{"The window is " + std::to_string(columns) + "x" + std::to_string(rows),
                                        "make it 80x25"};
    };
    struct Case { int rows, columns; std::vector<PageLine> want; };
    const Case cases[] = {
        {24, 79, {{12, 31, "The window is 79x24"}, {13, 34, "make it 80x25"}}},
        {5, 40, {{2, 12, "The window is 40x5"}, {3, 14, "make it 80x25"}}},
        {1, 40, {{1, 12, "The window is 40x1"}}},             // as many lines as there are rows
        {3, 10, {{1, 1, "The window"}, {2, 1, "make it 80"}}},  // each cut to the width
    };
    for (const Case& k : cases) EXPECT_EQ(TooSmallPage(settings, k.rows, k.columns), k.want) << k.rows << "x" << k.columns;
    EXPECT_TRUE(TooSmallPage(BackendSettings{}, 10, 10).empty());
}

}  // namespace
}  // namespace varo
