// How the writer drives the terminal's own cursor: its profile and terminfo entry made into the codes written.
#include "terminal/cursor_plan.h"

#include "terminal/palette.h"

namespace varo {
namespace {

// The PC's cursor blinks, which shows it on any paper: a blinking
// underline to overwrite, a blinking block to insert.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

constexpr std::string_view kBlinkModePrefix = "\x1b[?12";

// Showing the cursor must not change its blinking, which the program only
// changes where it can give it back: some entries add the blink mode to
// cnorm (xterm, urxvt: off; kitty: on).
std::string WithoutBlinkMode(std::string cap) {
    for (const std::string_view mode : {"\x1b[?12l", "\x1b[?12h"})
        for (std::size_t at = cap.find(mode); at != std::string::npos; at = cap.find(mode)) cap.erase(at, mode.size());
    return cap;
}

void ShapeByStyle(CursorPlan& plan, const std::string& style) {
    plan.normal = ExpandCap(style, kBlinkingUnderline);
    plan.block = ExpandCap(style, kBlinkingBlock);
}

// A very-visible cursor that cnorm undoes, where it leaves the blink mode
// alone. cnorm comes first: on some terminals (screen) the very-visible
// code alone does not bring a hidden cursor back.
void BlinkByVeryVisible(CursorPlan& plan, const TermCaps& caps) {
    if (!caps.cvvis.empty() && caps.cvvis.find(kBlinkModePrefix) == std::string::npos) plan.show += caps.cvvis;
}

}  // namespace

CursorPlan PlanCursor(const TerminalProfile& profile, const TermCaps& caps) {
    CursorPlan plan;
    plan.show = plan.show_back = WithoutBlinkMode(caps.cnorm);
    plan.hide = caps.civis;
    switch (profile.shaping) {
        case CursorShaping::kNone: break;
        case CursorShaping::kStyle: {
            const std::string style = caps.cursor_style.empty() ? std::string(profile.style_fallback) : caps.cursor_style;
            if (style.empty() || profile.back.empty()) break;
            ShapeByStyle(plan, style);
            plan.keep = profile.keep;
            plan.back = profile.back;
            break;
        }
        case CursorShaping::kEntrysOwn:
            if (caps.cursor_style.empty() || caps.cursor_style_reset.empty()) {
                BlinkByVeryVisible(plan, caps);
                break;
            }
            ShapeByStyle(plan, caps.cursor_style);
            plan.back = caps.cursor_style_reset;
            break;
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
    if (profile.colour) {
        plan.colour = true;
        plan.colour_back = ResetCursorColour();
    }
    return plan;
}

}  // namespace varo
