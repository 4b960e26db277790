#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One character cell of the PC text screen: a code-page-437 byte and an
// attribute byte (bit 7 blink, bits 4-6 background, bits 0-3 foreground).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

inline constexpr std::uint8_t MakeAttribute(int fg, int bg) {
    return static_cast<std::uint8_t>(((fg & 16) ? 0x80 : 0) | ((bg & 7) << 4) | (fg & 15));
}

// The 25 x 80 cell buffer. Positions are 1-based; anything outside the
// screen is clipped, never written.
class Screen {
public:
    static bool Inside(int row, int column) {
        return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
    }
    const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
    Cell& At(int row, int column) { return cells_[Index(row, column)]; }

    // Writes text rightwards from (row, column) in one attribute; cells past
    // column 80 are dropped.
    void WriteCells(int row, int column, std::string_view text, std::uint8_t attr);
    void Fill(int top, int left, int bottom, int right, Cell cell);

    // Text of one row as code-page-437 bytes, for tests and the printed sheet.
    std::string RowText(int row) const;

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    static int Index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
    std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace varo
