// The diff writer: the cell buffer made into the fewest bytes that bring the terminal up to it.
#include "terminal/screen_writer.h"

#include <algorithm>
#include <string_view>

#include "console/cp437.h"
#include "console/monochrome.h"

namespace varo {
namespace {

// PC colour numbers to ANSI ones: PC 1 is blue, 4 red, 6 brown.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// The xterm palette's brown, for terminals with 256 colours.
constexpr int kXtermBrown = 130;

bool IsNormalShape(const CursorState& c) { return c.start >= 4; }

}  // namespace

ScreenWriter::ScreenWriter(TermCaps caps, RenderOptions options, CursorPlan cursor)
    : caps_(std::move(caps)), options_(options), cursor_plan_(std::move(cursor)) {
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
        const auto key = static_cast<unsigned char>(caps_.acsc[i]);
        if (key < acs_map_.size()) acs_map_[key] = caps_.acsc[i + 1];
    }
}

// What the new plan writes otherwise is written again; nothing else.
void ScreenWriter::SetCursorPlan(CursorPlan plan) {
    if (plan.show != cursor_plan_.show || plan.hide != cursor_plan_.hide) cursor_shown_.reset();
    if (plan.normal != cursor_plan_.normal || plan.block != cursor_plan_.block) shape_.reset();
    if (plan.colour != cursor_plan_.colour || plan.cursor_text != cursor_plan_.cursor_text) cursor_colour_.reset();
    cursor_plan_ = std::move(plan);
}

void ScreenWriter::Invalidate() {
    palette_.ForgetUnanswered();
    shown_.reset();
    style_.reset();
    line_drawing_.reset();
    at_.reset();
    cursor_shown_.reset();
    shape_.reset();
    cursor_colour_.reset();
}

void ScreenWriter::SetTerminalSize(int rows, int columns, int spare_row) {
    terminal_rows_ = std::max(rows, Placement::For(rows, columns, spare_row).ShownRows());
    terminal_columns_ = std::max(columns, kColumns);
    placement_ = Placement::For(terminal_rows_, terminal_columns_, spare_row);
    Invalidate();
}

// Without the newline glitch, writing the terminal's last cell scrolls it.
bool ScreenWriter::WritingScrolls(int terminal_row, int terminal_column) const {
    return caps_.wraps_at_margin && !caps_.defers_wrap && terminal_row == terminal_rows_ &&
           terminal_column == terminal_columns_;
}

ScreenWriter::Style ScreenWriter::StyleOf(std::uint8_t attr) const {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    Style s;
    s.blink = (attr & 0x80) != 0 && !caps_.blink.empty();
    switch (options_.colours) {
        case ColourMode::kMono:
            s.reverse = MonoLookOf(attr) == MonoLook::kReverse;
            s.bold = MonoLookOf(attr) == MonoLook::kBright;
            break;
        case ColourMode::k8:
            s.fg = kPcToAnsi[static_cast<std::size_t>(fg & 7)];
            s.bold = fg >= 8;
            s.bg = kPcToAnsi[static_cast<std::size_t>(bg)];
            break;
        case ColourMode::k16:
        case ColourMode::k256: {
            const bool brown = options_.colours == ColourMode::k256;
            auto colour = [brown](int pc) {
                if (pc == 6 && brown) return kXtermBrown;
                return (pc >= 8 ? 8 : 0) + kPcToAnsi[static_cast<std::size_t>(pc & 7)];
            };
            s.fg = colour(fg);
            s.bg = colour(bg);
            break;
        }
    }
    return s;
}

void ScreenWriter::SetStyle(std::string& out, const Style& want) {
    if (style_ == want) return;
    const Style now_shown = style_.value_or(Style{});
    const bool must_reset = !style_ || (now_shown.bold && !want.bold) || (now_shown.blink && !want.blink) ||
                            (now_shown.reverse && !want.reverse) || (want.fg < 0 && now_shown.fg >= 0) ||
                            (want.bg < 0 && now_shown.bg >= 0);
    Style now = now_shown;
    if (must_reset) {
        out += caps_.sgr0;
        now = Style{};
        // sgr0 may leave the line-drawing set either way.
        if (caps_.rmacs.empty() || caps_.sgr0.find(caps_.rmacs) == std::string::npos) line_drawing_.reset();
        else line_drawing_ = false;
    }
    if (want.bold && !now.bold) out += caps_.bold;
    if (want.blink && !now.blink) out += caps_.blink;
    if (want.reverse && !now.reverse) out += caps_.rev;
    if (want.fg >= 0 && want.fg != now.fg) out += ExpandCap(caps_.setaf, want.fg);
    if (want.bg >= 0 && want.bg != now.bg) out += ExpandCap(caps_.setab, want.bg);
    style_ = want;
}

void ScreenWriter::SetLineDrawing(std::string& out, bool on) {
    if (line_drawing_ == on) return;
    out += on ? caps_.smacs : caps_.rmacs;
    line_drawing_ = on;
}

std::string ScreenWriter::Glyph(std::uint8_t ch, bool* line_drawing) const {
    *line_drawing = false;
    std::string bytes;
    if (options_.utf8) {
        AppendUtf8(bytes, Cp437ToUnicode(ch));
        return bytes;
    }
    const NarrowGlyph g = Cp437ToNarrow(ch);
    if (g.line_drawing) {
        const auto key = static_cast<unsigned char>(g.ch);
        if (!caps_.smacs.empty() && acs_map_[key] != 0) {
            *line_drawing = true;
            return std::string(1, acs_map_[key]);
        }
        return std::string(1, Cp437ToAscii(ch));
    }
    return std::string(1, g.ch);
}

void ScreenWriter::PutCell(std::string& out, const Cell& cell) {
    bool line_drawing = false;
    const std::string glyph = Glyph(cell.ch, &line_drawing);
    SetStyle(out, StyleOf(cell.attr));
    if (!options_.utf8) SetLineDrawing(out, line_drawing);
    out += glyph;
}

void ScreenWriter::MoveTo(std::string& out, int row, int column, const Screen& screen) {
    if (at_ == Position{row, column}) return;
    const std::string jump = ExpandCap(caps_.cup, TerminalRow(row) - 1, placement_.DisplayColumn(column) - 1);
    // A short hop right along the row is cheaper written over than jumped,
    // when the cells in between need no change of attribute.
    if (at_ && row == at_->row && column > at_->column && column - at_->column <= 4 && shown_) {
        std::string over;
        bool same_style = style_.has_value();
        for (int c = at_->column; c < column && same_style; ++c) {
            const Cell& cell = screen.At(row, c);
            bool line_drawing = false;
            over += Glyph(cell.ch, &line_drawing);
            same_style = StyleOf(cell.attr) == style_ && (options_.utf8 || line_drawing_ == line_drawing);
        }
        if (same_style && over.size() < jump.size()) {
            out += over;
            at_->column = column;
            return;
        }
    }
    out += jump;
    at_ = Position{row, column};
}

void ScreenWriter::HideCursor(std::string& out) {
    if (cursor_shown_ == false) return;
    out += cursor_plan_.hide;
    cursor_shown_ = false;
}

void ScreenWriter::ShowCursor(std::string& out, Shape shape) {
    if (cursor_shown_ != true) {
        out += cursor_plan_.show;
        cursor_shown_ = true;
        if (cursor_plan_.show_is_normal) shape_ = Shape::kNormal;
    }
    if (shape == shape_) return;
    const std::string& code = shape == Shape::kBlock ? cursor_plan_.block : cursor_plan_.normal;
    if (code.empty()) return;
    out += code;
    shape_ = shape;
}

// As the PC's cursor takes the colour of the character under it: a black
// block or underline on a field, whatever the terminal makes of black
// (reversed video shows palette black light, so it is asked, not assumed).
void ScreenWriter::ColourCursor(std::string& out, const Cell& under) {
    if (!cursor_plan_.colour) return;
    const int fg = StyleOf(under.attr).fg;
    if (fg < 0) return;
    const std::optional<Rgb> text = palette_.Entry(fg, questions_);
    if (!text) return;
    const Rgb colour = CursorColourFor(*text, cursor_plan_.cursor_text);
    if (cursor_colour_ == colour) return;
    out += SetCursorColour(colour);
    cursor_colour_ = colour;
}

bool ScreenWriter::SameLook(const Cell& a, const Cell& b) const {
    if (a == b) return true;
    const auto blank = [](std::uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; };
    if (a.ch != b.ch && !(blank(a.ch) && blank(b.ch))) return false;
    const Style sa = StyleOf(a.attr), sb = StyleOf(b.attr);
    if (!blank(a.ch)) return sa == sb;
    // A blank shows only its background (the foreground, when reversed).
    auto paper = [](const Style& s) { return s.reverse ? 1000 + s.fg : s.bg; };
    return paper(sa) == paper(sb);
}

bool ScreenWriter::ClearTerminal(std::string& out) {
    out += caps_.sgr0;
    style_ = Style{};
    line_drawing_.reset();
    // With back-colour erase the cleared screen takes the colours in force,
    // so a blank screen in the program's own black needs no cell written.
    const Cell blank{' ', 0x07};
    const bool cleared_known =
        !caps_.clear.empty() && (options_.colours == ColourMode::kMono || caps_.back_colour_erase);
    if (cleared_known) SetStyle(out, StyleOf(blank.attr));
    out += caps_.clear;
    if (!options_.utf8) out += caps_.enacs;
    // The clear leaves the cursor at the terminal's home, the screen's only when it fills the terminal.
    at_.reset();
    if (cleared_known && placement_.top == 0 && placement_.left == 0) at_ = Position{1, 1};
    if (!cleared_known) {
        PaintMargins(out);
        return false;
    }
    shown_.emplace();
    shown_->fill(blank);
    return true;
}

// Without back-colour erase a clear leaves the terminal's own paper; the
// part of a larger terminal around the screen is painted black by hand.
void ScreenWriter::PaintMargins(std::string& out) {
    const int shown_rows = placement_.ShownRows();
    const int top = placement_.top, left = placement_.left;
    if (options_.colours == ColourMode::kMono || (terminal_rows_ == shown_rows && terminal_columns_ == kColumns)) return;
    SetStyle(out, StyleOf(0x07));
    const auto blanks = [&](int row, int from, int to) {
        if (WritingScrolls(row, to)) --to;
        if (to < from) return;
        out += ExpandCap(caps_.cup, row - 1, from - 1);
        out.append(static_cast<std::size_t>(to - from + 1), ' ');
    };
    for (int row = 1; row <= terminal_rows_; ++row) {
        if (row <= top || row > top + shown_rows) {
            blanks(row, 1, terminal_columns_);
        } else {
            blanks(row, 1, left);
            blanks(row, left + kColumns + 1, terminal_columns_);
        }
    }
    at_.reset();
}

std::string ScreenWriter::Update(const Screen& screen, const CursorState& cursor) {
    std::string out;
    // Drawing every cell, where the cleared terminal's cells are not known.
    const bool every_cell = !shown_ && !ClearTerminal(out);
    if (!shown_) shown_.emplace();
    const bool any_change = every_cell || !std::equal(shown_->begin(), shown_->end(), &screen.At(1, 1));
    for (int r = 1; r <= kRows && any_change; ++r) {
        if (r == placement_.left_out) continue;
        for (int c = 1; c <= kColumns; ++c) {
            const Cell& cell = screen.At(r, c);
            Cell& old = (*shown_)[static_cast<std::size_t>((r - 1) * kColumns + (c - 1))];
            if (!every_cell && SameLook(old, cell)) continue;
            if (WritingScrolls(TerminalRow(r), placement_.DisplayColumn(c))) continue;
            MoveTo(out, r, c, screen);
            PutCell(out, cell);
            old = cell;
            if (c == kColumns) at_.reset();  // the terminal may wrap or hold
            else ++at_->column;
        }
    }
    if (!cursor.visible) {
        HideCursor(out);
    } else {
        const int row = std::clamp(cursor.row, 1, kRows);
        const int column = std::clamp(cursor.column, 1, kColumns);
        MoveTo(out, row, column, screen);
        const Shape shape = IsNormalShape(cursor) ? Shape::kNormal : Shape::kBlock;
        ShowCursor(out, shape);
        ColourCursor(out, screen.At(row, column));
    }
    return out;
}

std::string ScreenWriter::TooSmall(const std::vector<PageLine>& page) {
    Invalidate();
    std::string out = caps_.sgr0 + caps_.clear + cursor_plan_.hide;
    cursor_shown_ = false;
    for (const PageLine& line : page) out += ExpandCap(caps_.cup, line.row - 1, line.column - 1) + line.text;
    return out;
}

std::string ScreenWriter::ResetSequence() const {
    std::string out = caps_.sgr0;
    if (!options_.utf8) out += caps_.rmacs;
    out += cursor_plan_.back;
    out += cursor_plan_.colour_back;
    out += cursor_plan_.show_back;
    return out;
}

std::string ScreenWriter::LeaveSequence() const {
    std::string out = ResetSequence();
    if (caps_.el.empty()) return out;
    return out + ExpandCap(caps_.cup, terminal_rows_ - 1, 0) + caps_.el;
}

}  // namespace varo
