// The terminal's colours as it answers them: the questions, the answers read into colours, the cursor's colour.
#include "terminal/palette.h"

#include <cmath>

#include "terminal/sequence_number.h"

namespace varo {
namespace {

constexpr char kEsc = '\x1b';

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One channel of one to four hex digits, scaled to 16 bits.
std::optional<std::uint16_t> Channel(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        if (HexDigit(c) < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(HexDigit(c));
    }
    const unsigned full = (1u << (4 * digits.size())) - 1;
    return static_cast<std::uint16_t>((value * 65535u + full / 2) / full);
}

// The body of an operating-system command, without ESC ] and its end.
std::optional<std::string_view> OscBody(std::string_view framed) {
    if (!framed.starts_with("\x1b]")) return std::nullopt;
    framed.remove_prefix(2);
    if (framed.ends_with('\a')) framed.remove_suffix(1);
    else if (framed.ends_with("\x1b\\")) framed.remove_suffix(2);
    else if (framed.ends_with(kEsc)) framed.remove_suffix(1);  // urxvt ends some answers so
    else return std::nullopt;
    return framed;
}

double Linear(std::uint16_t channel) {
    const double c = channel / 65535.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const Rgb& c) { return 0.2126 * Linear(c.red) + 0.7152 * Linear(c.green) + 0.0722 * Linear(c.blue); }

std::uint16_t OneStepToTheMiddle(std::uint16_t channel) {
    unsigned byte = (channel * 255u + 32767u) / 65535u;
    byte = byte < 128 ? byte + 1 : byte - 1;
    return static_cast<std::uint16_t>(byte * 257u);
}

Rgb Mix(const Rgb& from, const Rgb& to, double share) {
    const auto mix = [share](std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>(std::lround(a + (static_cast<double>(b) - a) * share));
    };
    return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

constexpr double kReadable = 4.5;

}  // namespace

std::optional<Rgb> ParseRgb(std::string_view text) {
    if (!text.starts_with("rgb:")) return std::nullopt;
    text.remove_prefix(4);
    std::array<std::uint16_t, 3> channels{};
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const std::size_t slash = text.find('/');
        const bool last = i + 1 == channels.size();
        if (last != (slash == std::string_view::npos)) return std::nullopt;
        const std::optional<std::uint16_t> channel = Channel(text.substr(0, slash));
        if (!channel) return std::nullopt;
        channels[i] = *channel;
        if (!last) text.remove_prefix(slash + 1);
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

std::string RgbText(const Rgb& colour) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string text = "rgb:";
    for (const std::uint16_t channel : {colour.red, colour.green, colour.blue}) {
        if (text.size() > 4) text += '/';
        for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(channel >> shift) & 15];
    }
    return text;
}

std::optional<ColourAnswer> ReadColourAnswer(std::string_view framed) {
    const std::optional<std::string_view> body = OscBody(framed);
    if (!body) return std::nullopt;
    std::string_view rest = *body;
    int slot = kCursorSlot;
    if (rest.starts_with("4;")) {
        rest.remove_prefix(2);
        const std::size_t semicolon = rest.find(';');
        const std::optional<int> index = SmallNumber(rest.substr(0, semicolon));
        if (semicolon == std::string_view::npos || !index || *index > 255) return std::nullopt;
        slot = *index;
        rest.remove_prefix(semicolon + 1);
    } else if (rest.starts_with("12;")) {
        rest.remove_prefix(3);
    } else {
        return std::nullopt;
    }
    const std::optional<Rgb> colour = ParseRgb(rest);
    if (!colour) return std::nullopt;
    return ColourAnswer{slot, *colour};
}

std::string PaletteQuestion(int index) { return "\x1b]4;" + std::to_string(index) + ";?\a"; }
std::string CursorColourQuestion() { return "\x1b]12;?\a"; }
std::string SetCursorColour(const Rgb& colour) { return "\x1b]12;" + RgbText(colour) + "\a"; }

double ContrastRatio(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb CursorColourFor(const Rgb& text, const std::optional<Rgb>& cursor_text) {
    const Rgb cursor{OneStepToTheMiddle(text.red), OneStepToTheMiddle(text.green), OneStepToTheMiddle(text.blue)};
    if (!cursor_text || ContrastRatio(cursor, *cursor_text) >= kReadable) return cursor;
    // Towards white for dark text under the cursor, towards black for
    // light: the least change that makes it readable.
    const Rgb away = Luminance(*cursor_text) < 0.18 ? Rgb{65535, 65535, 65535} : Rgb{};
    double low = 0, high = 1;
    for (int step = 0; step < 20; ++step) {
        const double mid = (low + high) / 2;
        (ContrastRatio(Mix(cursor, away, mid), *cursor_text) >= kReadable ? high : low) = mid;
    }
    return Mix(cursor, away, high);
}

std::optional<Rgb> Palette::Entry(int index, std::string& questions) {
    if (index < 0 || index >= static_cast<int>(answered_.size())) return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    if (!answered_[at] && !asked_[at]) {
        questions += PaletteQuestion(index);
        asked_[at] = true;
    }
    return answered_[at];
}

void Palette::ForgetUnanswered() {
    for (std::size_t i = 0; i < asked_.size(); ++i) asked_[i] = answered_[i].has_value();
}

void Palette::Learn(int index, const Rgb& colour) {
    if (index >= 0 && index < static_cast<int>(answered_.size())) answered_[static_cast<std::size_t>(index)] = colour;
}

}  // namespace varo
