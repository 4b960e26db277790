// What the program asks the terminal and what it answered: who it is, then what its cursor is, each ended by a fence.
#include "terminal/terminal_questions.h"

namespace varo {
namespace {

constexpr std::string_view kVersionQuestion = "\x1b[>0q";     // XTVERSION
constexpr std::string_view kSecondaryQuestion = "\x1b[>c";    // DA2
constexpr std::string_view kFenceQuestion = "\x1b[c";         // DA1
constexpr std::string_view kStyleQuestion = "\x1bP$q q\x1b\\";  // DECRQSS of DECSCUSR
constexpr std::string_view kBlinkSettingQuestion = "\x1b[?13$p\x1b[?14$p";  // DECRQM
constexpr int kBlinkSettingMode = 13;
constexpr int kBlinkXorMode = 14;

// "1;2;3" as numbers; nullopt where it is anything else.
std::optional<std::vector<int>> Parameters(std::string_view text) {
    std::vector<int> numbers(1, 0);
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 100000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// The text of a device control string after its introducer, without its end.
std::string_view StringBody(std::string_view framed, std::string_view introducer) {
    framed.remove_prefix(introducer.size());
    if (framed.ends_with("\x1b\\")) framed.remove_suffix(2);
    else if (framed.ends_with('\a') || framed.ends_with('\x1b')) framed.remove_suffix(1);
    return framed;
}

std::optional<Answer> ReadControlString(std::string_view framed) {
    if (framed.starts_with("\x1bP>|")) return VersionAnswer{std::string(StringBody(framed, "\x1bP>|"))};
    if (!framed.starts_with("\x1bP1$r")) return std::nullopt;  // 0$r: the setting is not known
    std::string_view body = StringBody(framed, "\x1bP1$r");
    if (!body.ends_with(" q")) return std::nullopt;
    body.remove_suffix(2);
    const std::optional<std::vector<int>> style = Parameters(body);
    if (!style || style->size() != 1 || (*style)[0] > 6) return std::nullopt;
    return StyleAnswer{(*style)[0]};
}

std::optional<Answer> ReadControlSequence(std::string_view framed) {
    if (framed.size() < 4) return std::nullopt;
    const char marker = framed[2];
    std::string_view body = framed.substr(3);
    if (body.ends_with("$y") && marker == '?') {
        body.remove_suffix(2);
        const std::optional<std::vector<int>> report = Parameters(body);
        if (!report || report->size() != 2) return std::nullopt;
        return ModeAnswer{(*report)[0], (*report)[1]};
    }
    if (!body.ends_with('c')) return std::nullopt;
    body.remove_suffix(1);
    if (marker == '?') return Fence{};
    const std::optional<std::vector<int>> parameters = Parameters(body);
    if (marker != '>' || !parameters) return std::nullopt;
    return SecondaryAnswer{*parameters};
}

}  // namespace

std::optional<Answer> ReadAnswer(std::string_view framed) {
    if (framed.starts_with("\x1b[")) return ReadControlSequence(framed);
    if (framed.starts_with("\x1bP")) return ReadControlString(framed);
    if (const std::optional<ColourAnswer> colour = ReadColourAnswer(framed)) return *colour;
    return std::nullopt;
}

std::string IdentityQuestions() {
    return std::string(kVersionQuestion) + std::string(kSecondaryQuestion) + std::string(kFenceQuestion);
}

std::string CursorQuestions(const TerminalProfile& profile) {
    std::string questions(kStyleQuestion);
    if (profile.colour) questions += CursorColourQuestion();
    if (profile.blink_setting_xors) questions += kBlinkSettingQuestion;
    return questions + std::string(kFenceQuestion);
}

std::string TerminalQuestions::Begin(Clock::time_point now) {
    deadline_ = now + kAnswerWait;
    fences_ = 0;
    if (!identity_asked_) {
        identity_asked_ = true;
        step_ = Step::kAskingWho;
        return IdentityQuestions();
    }
    cursor_ = {};
    if (!chosen_.told_by_answer || !chosen_.profile->asks_cursor) {
        step_ = Step::kSettled;
        return {};
    }
    step_ = Step::kAskingCursor;
    return CursorQuestions(*chosen_.profile);
}

bool TerminalQuestions::Chosen(Clock::time_point now, std::string& questions) {
    chosen_ = ChooseProfile(identity_, term_);
    if (chosen_.told_by_answer && chosen_.profile->asks_cursor) {
        step_ = Step::kAskingCursor;
        deadline_ = now + kAnswerWait;
        questions += CursorQuestions(*chosen_.profile);
        return false;
    }
    step_ = Step::kSettled;
    return true;
}

std::string TerminalQuestions::FenceBeside(Clock::time_point now) {
    ++fences_;
    deadline_ = now + kAnswerWait;
    return std::string(kFenceQuestion);
}

bool TerminalQuestions::Take(const Answer& answer, Clock::time_point now, std::string& questions) {
    const bool fence = std::holds_alternative<Fence>(answer);
    if (fence && Settled() && fences_ > 0) --fences_;
    if (step_ == Step::kAskingWho) {
        if (const auto* version = std::get_if<VersionAnswer>(&answer)) identity_.version = version->version;
        if (const auto* secondary = std::get_if<SecondaryAnswer>(&answer)) identity_.secondary = secondary->parameters;
        return fence && Chosen(now, questions);
    }
    if (step_ != Step::kAskingCursor) return false;
    if (const auto* style = std::get_if<StyleAnswer>(&answer)) cursor_.style = style->style;
    if (const auto* colour = std::get_if<ColourAnswer>(&answer); colour && colour->slot == kCursorSlot)
        cursor_.colour = colour->colour;
    if (const auto* mode = std::get_if<ModeAnswer>(&answer)) {
        if (mode->mode == kBlinkSettingMode) cursor_.blink_setting = mode->value;
        if (mode->mode == kBlinkXorMode) cursor_.blink_xor = mode->value;
    }
    if (fence) step_ = Step::kSettled;
    return fence;
}

bool TerminalQuestions::Expire(Clock::time_point now, std::string& questions) {
    if (!Awaiting() || now < deadline_) return false;
    fences_ = 0;
    if (Settled()) return false;
    if (step_ == Step::kAskingWho) return Chosen(now, questions);
    step_ = Step::kSettled;
    return true;
}

std::optional<TerminalQuestions::Clock::time_point> TerminalQuestions::Deadline() const {
    if (!Awaiting()) return std::nullopt;
    return deadline_;
}

}  // namespace varo
