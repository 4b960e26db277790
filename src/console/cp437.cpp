// Code page 437: its glyphs in Unicode, and text from outside in its bytes.
#include "console/cp437.h"

#include <array>
#include <optional>
#include <utility>

namespace varo {
namespace {

constexpr std::array<char32_t, 256> kUnicode = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Lines a box-drawing glyph connects, as bits; 0 for other glyphs.
enum : std::uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

constexpr std::uint8_t BoxLines(std::uint8_t b) {
    constexpr std::uint8_t UD = kUp | kDown, UDL = UD | kLeft, UDR = UD | kRight, DL = kDown | kLeft,
                           DR = kDown | kRight, UL = kUp | kLeft, UR = kUp | kRight, LR = kLeft | kRight,
                           ULR = kUp | LR, DLR = kDown | LR, ALL = UD | LR;
    constexpr std::array<std::uint8_t, 0xDB - 0xB3> kLines = {
        UD,  UDL, UDL, UDL, DL,  DL,  UDL, UD,  DL,  UL,  UL,  UL,  DL,   // B3-BF
        UR,  ULR, DLR, UDR, LR,  ALL, UDR, UDR, UR,  DR,  ULR, DLR, UDR, LR, ALL, ULR,  // C0-CF
        ULR, DLR, DLR, UR,  UR,  DR,  DR,  ALL, ALL, UL,  DR,  // D0-DA
    };
    return (b >= 0xB3 && b <= 0xDA) ? kLines[b - 0xB3] : 0;
}

constexpr char AcsLetter(std::uint8_t lines) {
    switch (lines) {
        case kLeft | kRight: return 'q';
        case kUp | kDown: return 'x';
        case kDown | kRight: return 'l';
        case kDown | kLeft: return 'k';
        case kUp | kRight: return 'm';
        case kUp | kLeft: return 'j';
        case kUp | kDown | kRight: return 't';
        case kUp | kDown | kLeft: return 'u';
        case kUp | kLeft | kRight: return 'v';
        case kDown | kLeft | kRight: return 'w';
        default: return 'n';
    }
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) { return kUnicode[byte]; }

std::uint8_t UnicodeToCp437(char32_t code_point) {
    if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
    for (int byte = 0x80; byte < 0x100; ++byte)
        if (kUnicode[static_cast<std::size_t>(byte)] == code_point) return static_cast<std::uint8_t>(byte);
    return 0;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The code point of the UTF-8 sequence at the start of text and its length;
// nothing for a byte that starts no well-formed sequence (a stray
// continuation, an overlong form, a surrogate, past U+10FFFF, cut short).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return std::nullopt;
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return std::pair{code, length};
}

}  // namespace

bool IsUtf8(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        if (!decoded) return false;
        text.remove_prefix(decoded->second);
    }
    return true;
}

std::string Cp437FromUtf8(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const auto decoded = DecodeUtf8(utf8);
        const char32_t code = decoded ? decoded->first : U'?';
        utf8.remove_prefix(decoded ? decoded->second : 1);
        if (code == U'\t') out += ' ';
        else if (code < 0x20 || code == 0x7F) out += '?';
        else if (const std::uint8_t byte = UnicodeToCp437(code); byte != 0) out += static_cast<char>(byte);
        else out += '?';
    }
    return out;
}

NarrowGlyph Cp437ToNarrow(std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return {static_cast<char>(byte), false};
    if (const std::uint8_t lines = BoxLines(byte)) return {AcsLetter(lines), true};
    switch (byte) {
        case 0x00: case 0xFF: return {' ', false};
        case 0x10: case 0x1A: return {'>', false};
        case 0x11: case 0x1B: return {'<', false};
        case 0x18: case 0x1E: return {'^', false};
        case 0x19: case 0x1F: return {'v', false};
        case 0x07: case 0xF9: case 0xFA: return {'.', false};
        case 0xB0: case 0xB1: case 0xB2: case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF:
        case 0xFE: return {'#', false};
        default: return {'?', false};
    }
}

char Cp437ToAscii(std::uint8_t byte) {
    switch (BoxLines(byte)) {
        case 0: return Cp437ToNarrow(byte).ch;
        case kLeft | kRight: return byte == 0xCD ? '=' : '-';
        case kUp | kDown: return '|';
        default: return '+';
    }
}

}  // namespace varo
