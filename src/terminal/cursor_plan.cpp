// How the writer drives the terminal's own cursor: its profile, terminfo entry and answers made into the codes written.
#include "terminal/cursor_plan.h"

#include "terminal/palette.h"

namespace varo {
namespace {

// DECSCUSR's styles; 0 is the cursor the user configured.
constexpr int kConfiguredStyle = 0;
constexpr int kBlinkingBlock = 1;
constexpr int kSteadyBlock = 2;
constexpr int kBlinkingUnderline = 3;
constexpr int kSteadyUnderline = 4;

constexpr std::string_view kBlinkModePrefix = "\x1b[?12";

// Showing the cursor must not change its blinking, which the program only
// changes where it can give it back: some entries add the blink mode to
// cnorm (xterm, urxvt: off; kitty: on).
std::string WithoutBlinkMode(std::string cap) {
    for (const std::string_view mode : {"\x1b[?12l", "\x1b[?12h"})
        for (std::size_t at = cap.find(mode); at != std::string::npos; at = cap.find(mode)) cap.erase(at, mode.size());
    return cap;
}

// A mode report (DECRQM) of a setting that is on: set, or permanently set.
bool IsSet(std::optional<int> report) { return report == 1 || report == 3; }

// The PC's cursor blinks, which shows it on any paper: an underline to
// overwrite, a block to insert, blinking. xterm's blinking setting,
// exclusive-ored with a style's blinking (unless it says otherwise), makes
// a blinking style steady: there the steady styles blink.
void ShapeByStyle(CursorPlan& plan, const std::string& style, const TerminalProfile& profile,
                  const CursorAnswers& answers) {
    const bool steady_blinks = profile.blink_setting_xors && IsSet(answers.blink_setting) &&
                               (!answers.blink_xor || IsSet(answers.blink_xor));
    plan.normal = ExpandCap(style, steady_blinks ? kSteadyUnderline : kBlinkingUnderline);
    plan.block = ExpandCap(style, steady_blinks ? kSteadyBlock : kBlinkingBlock);
}

// The style that gives back the one answered: the same, but where the
// terminal answers its configured cursor as another style (kitty: 1), that
// style and 0 change places.
int StyleBack(const TerminalProfile& profile, int answered) {
    if (profile.configured_style_answer < 0) return answered;
    if (answered == profile.configured_style_answer) return kConfiguredStyle;
    if (answered == kConfiguredStyle) return profile.configured_style_answer;
    return answered;
}

// A very-visible cursor that cnorm undoes, where it leaves the blink mode
// alone. cnorm comes first: on some terminals (screen) the very-visible
// code alone does not bring a hidden cursor back.
void BlinkByVeryVisible(CursorPlan& plan, const TermCaps& caps) {
    if (!caps.cvvis.empty() && caps.cvvis.find(kBlinkModePrefix) == std::string::npos) plan.show += caps.cvvis;
}

}  // namespace

CursorPlan NeutralCursor(const TermCaps& caps) {
    CursorPlan plan;
    plan.show = plan.show_back = WithoutBlinkMode(caps.cnorm);
    plan.hide = caps.civis;
    return plan;
}

CursorPlan PlanCursor(const TerminalProfile& profile, const TermCaps& caps, const CursorAnswers& answers) {
    CursorPlan plan = NeutralCursor(caps);
    switch (profile.shaping) {
        case CursorShaping::kNone: break;
        case CursorShaping::kStyle: {
            const std::string style =
                caps.cursor_style.empty() ? std::string(profile.style_fallback) : caps.cursor_style;
            if (style.empty() || !answers.style) break;
            ShapeByStyle(plan, style, profile, answers);
            plan.back = ExpandCap(style, StyleBack(profile, *answers.style));
            break;
        }
        case CursorShaping::kVeryVisible: BlinkByVeryVisible(plan, caps); break;
        case CursorShaping::kBlinkMode:
            if (caps.cvvis.empty()) break;
            plan.show += caps.cvvis;
            plan.keep = profile.keep;
            plan.back = profile.back;
            break;
        case CursorShaping::kBlockByVeryVisible:
            plan.normal = caps.cnorm;
            plan.block = caps.cvvis;
            plan.show_is_normal = true;
            break;
        case CursorShaping::kOwnVeryVisible:
            plan.show_back = profile.visible;
            plan.show = plan.show_back + std::string(profile.very_visible);
            break;
    }
    if (profile.colour && answers.colour) {
        plan.colour = true;
        plan.cursor_text = profile.cursor_text;
        plan.colour_back = SetCursorColour(*answers.colour);
    }
    return plan;
}

}  // namespace varo
