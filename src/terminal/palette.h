// The terminal's colours as it answers them: the questions, the answers read into colours, the cursor's colour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varo {

// A colour as terminals answer it: 16 bits a channel.
struct Rgb {
    std::uint16_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "rgb:" and three channels of one to four hex digits, each scaled to 16
// bits; nullopt for anything else.
std::optional<Rgb> ParseRgb(std::string_view text);
// The colour as terminals take it: "rgb:rrrr/gggg/bbbb".
std::string RgbText(const Rgb& colour);

// The slot an answer names: a palette entry (0 to 255) or the cursor.
inline constexpr int kCursorSlot = -1;
struct ColourAnswer {
    int slot;
    Rgb colour;
    friend bool operator==(const ColourAnswer&, const ColourAnswer&) = default;
};
// A framed answer about a colour ("ESC ] 4 ; N ; rgb:..." or
// "ESC ] 12 ; rgb:...", ended by BEL, ST or a bare ESC); nullopt for any
// other sequence, or a colour that is not plain rgb.
std::optional<ColourAnswer> ReadColourAnswer(std::string_view framed);

// The questions: how palette entry `index` is shown, and the cursor's colour.
std::string PaletteQuestion(int index);
std::string CursorColourQuestion();
// Gives the cursor a colour.
std::string SetCursorColour(const Rgb& colour);

// The PC's cursor has the colour of the text under it. xterm under reverse
// video shows a cursor of exactly its default background in its foreground
// (and the other way round), so each channel is one step of 255 towards the
// middle. A terminal that draws the text under its cursor in a fixed colour
// of its own (`cursor_text`) has the cursor lightened or darkened until that
// text reads on it at 4.5:1.
Rgb CursorColourFor(const Rgb& text, const std::optional<Rgb>& cursor_text = std::nullopt);

// The contrast of two colours as the web's accessibility guidelines count
// it, from 1 (the same) to 21 (black and white).
double ContrastRatio(const Rgb& a, const Rgb& b);

// The palette entries a terminal has answered, each asked once.
class Palette {
public:
    // How entry `index` is shown, once answered; asked the first time
    // (its question appended to `questions`).
    std::optional<Rgb> Entry(int index, std::string& questions);
    void Learn(int index, const Rgb& colour);
    // What was asked and not answered is asked again when next needed.
    void ForgetUnanswered();

private:
    std::array<std::optional<Rgb>, 256> answered_{};
    std::array<bool, 256> asked_{};
};

}  // namespace varo
