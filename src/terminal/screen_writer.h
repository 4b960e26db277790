// The diff writer: the cell buffer made into the fewest bytes that bring the terminal up to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/open_backend.h"
#include "console/placement.h"
#include "console/screen.h"
#include "terminal/cursor_plan.h"
#include "terminal/palette.h"
#include "terminal/term_caps.h"

namespace varo {

struct RenderOptions {
    ColourMode colours = ColourMode::k256;
    bool utf8 = true;
};

// Turns the cell buffer into the bytes that bring the terminal from what it
// shows to the new picture: only changed cells, the terminal's current
// attribute and cursor remembered between updates, every sequence taken
// from terminfo.
class ScreenWriter {
public:
    ScreenWriter(TermCaps caps, RenderOptions options, CursorPlan cursor);

    // The next Update clears the terminal and draws every cell.
    void Invalidate();
    // A terminal larger than the screen shows it centred, the rest black;
    // one a row short shows it without spare_row (0: it cannot).
    void SetTerminalSize(int rows, int columns, int spare_row = 0);

    std::string Update(const Screen& screen, const CursorState& cursor);
    // The picture for a terminal too small for the screen: the page's lines
    // where it places them, on a cleared terminal without a cursor.
    std::string TooSmall(const std::vector<PageLine>& page);

    // What puts the terminal's attributes and cursor back to the user's own
    // (with what the terminal kept of it on entry).
    std::string ResetSequence() const;
    // The same, then the cursor on a blank bottom row, where the shell's
    // next line goes on a terminal that keeps the screen (screen, which has
    // no alternate screen by default).
    std::string LeaveSequence() const;

    const TermCaps& caps() const { return caps_; }
    const CursorPlan& cursor_plan() const { return cursor_plan_; }
    // Drives the cursor by this plan from the next Update on.
    void SetCursorPlan(CursorPlan plan);

    // How the terminal answered it shows palette entry `index`; the cursor
    // takes it from the next Update on.
    void LearnColour(int index, const Rgb& colour) { palette_.Learn(index, colour); }
    // The palette questions the updates since last asked need written; a
    // question not answered is asked again after Invalidate.
    std::string TakeQuestions() { return std::exchange(questions_, {}); }

private:
    struct Style {
        int fg = -1, bg = -1;
        bool bold = false, blink = false, reverse = false;
        friend bool operator==(const Style&, const Style&) = default;
    };
    enum class Shape { kNormal, kBlock };
    struct Position {
        int row, column;
        friend bool operator==(const Position&, const Position&) = default;
    };


    Style StyleOf(std::uint8_t attr) const;
    // Cells that look the same on the terminal: a blank only by its paper.
    bool SameLook(const Cell& a, const Cell& b) const;
    // Clears; true when the cleared terminal's cells are known.
    bool ClearTerminal(std::string& out);
    void SetStyle(std::string& out, const Style& style);
    void SetLineDrawing(std::string& out, bool on);
    void MoveTo(std::string& out, int row, int column, const Screen& screen);
    void PutCell(std::string& out, const Cell& cell);
    void HideCursor(std::string& out);
    void ShowCursor(std::string& out, Shape shape);
    // The cursor in the colour of the text under it, once the terminal has
    // told how it shows that colour.
    void ColourCursor(std::string& out, const Cell& under);
    void PaintMargins(std::string& out);
    bool WritingScrolls(int terminal_row, int terminal_column) const;
    int TerminalRow(int row) const { return placement_.DisplayRow(row); }
    std::string Glyph(std::uint8_t ch, bool* line_drawing) const;

    TermCaps caps_;
    RenderOptions options_;
    CursorPlan cursor_plan_;
    // What the terminal shows, as far as the bytes sent tell; nullopt where
    // they do not tell.
    std::optional<std::array<Cell, kRows * kColumns>> shown_;
    std::optional<Style> style_;
    std::optional<bool> line_drawing_;
    std::optional<Position> at_;
    std::optional<bool> cursor_shown_;
    std::optional<Shape> shape_;
    std::optional<Rgb> cursor_colour_;  // set by the writer, as shown
    Palette palette_;
    std::string questions_;
    Placement placement_ = Placement::For(kRows, kColumns, 0);  // where the screen sits on the terminal
    int terminal_rows_ = kRows, terminal_columns_ = kColumns;
    std::array<char, 128> acs_map_{};
};

}  // namespace varo
