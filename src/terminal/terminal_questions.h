// What the program asks the terminal and what it answered: who it is, then what its cursor is, each ended by a fence.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "terminal/palette.h"
#include "terminal/terminal_profile.h"

namespace varo {

// What the terminal answered of its cursor; nullopt where it said nothing.
struct CursorAnswers {
    std::optional<int> style;       // DECRQSS of DECSCUSR: 0 to 6
    std::optional<Rgb> colour;      // OSC 12
    std::optional<int> blink_setting;  // DECRQM 13 (xterm's cursorBlink): 1 set ... 4 permanently reset
    std::optional<int> blink_xor;      // DECRQM 14 (xterm's cursorBlinkXOR)
};

// One answer, read once.
struct Fence {};  // the primary device attributes, which every terminal answers
struct VersionAnswer {
    std::string version;
};
struct SecondaryAnswer {
    std::vector<int> parameters;
};
struct StyleAnswer {
    int style;
};
struct ModeAnswer {
    int mode;
    int value;
};
using Answer = std::variant<Fence, VersionAnswer, SecondaryAnswer, StyleAnswer, ModeAnswer, ColourAnswer>;
// An answer the key decoder framed; nullopt for one that says nothing the
// program asked.
std::optional<Answer> ReadAnswer(std::string_view framed);

// Who it is: questions of device attributes (CSI) that a terminal that
// does not know them takes in silence; the primary attributes last, which
// every terminal answers, in order, so that their answer ends the wait.
std::string IdentityQuestions();
// What its cursor is, asked only of a terminal that said it answers them:
// strings (DCS, OSC) that another would show on its screen.
std::string CursorQuestions(const TerminalProfile& profile);

// The conversation with the terminal: who it is, once; what its cursor is,
// on every entry. A terminal that answers nothing is waited for no longer
// than kAnswerWait, and its profile is then chosen by TERM alone.
class TerminalQuestions {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kAnswerWait = std::chrono::milliseconds(500);

    explicit TerminalQuestions(std::string term) : term_(std::move(term)) {}

    // Entering the terminal: the questions to write (nothing when none
    // needs asking); what its cursor was is forgotten until answered again.
    std::string Begin(Clock::time_point now);
    // An answer read; the questions it leads to are appended. True when it
    // settled the cursor.
    bool Take(const Answer& answer, Clock::time_point now, std::string& questions);
    // The wait has run out by `now`: settled with what came, no more
    // awaited. True when it settled the cursor by that.
    bool Expire(Clock::time_point now, std::string& questions);

    // The fence after questions asked beside the conversation (the
    // palette's), whose answers are then awaited as the others.
    std::string FenceBeside(Clock::time_point now);
    // Asks nothing more: the program is leaving, and what it has not been
    // told it does not change.
    void Forgo() { step_ = Step::kSettled; }

    bool Settled() const { return step_ == Step::kSettled; }
    // Answers are still to come to something asked.
    bool Awaiting() const { return !Settled() || fences_ > 0; }
    // When the wait ends, while awaiting.
    std::optional<Clock::time_point> Deadline() const;
    const ChosenProfile& chosen() const { return chosen_; }
    const CursorAnswers& cursor() const { return cursor_; }

private:
    enum class Step { kAskingWho, kAskingCursor, kSettled };
    // After the identity: the cursor's questions, or settled.
    bool Chosen(Clock::time_point now, std::string& questions);

    std::string term_;
    Step step_ = Step::kSettled;
    bool identity_asked_ = false;
    TerminalIdentity identity_;
    ChosenProfile chosen_{nullptr, false};
    CursorAnswers cursor_;
    int fences_ = 0;  // of questions asked beside the conversation
    Clock::time_point deadline_{};
};

}  // namespace varo
