// The frequency text's fast paths for a plan's rows: a field read a word at
// a time, a short text in whole numbers, a value written two digits at a time.
#include "radio/fast_frequency.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace varo {

// All its characters at once, the shorter text as if after a '0': digits,
// the point, four digits.
std::optional<FreqCount> FourDecimalsValue(std::string_view text) {
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    constexpr std::uint64_t kPointAt3 = std::uint64_t{'.' ^ '0'} << 24;
    std::uint64_t word;
    if (text.size() == 8) {
        std::memcpy(&word, text.data(), sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    } else if (text.size() == 7) {
        std::uint32_t first, last;  // bytes 0 to 3 and 3 to 6
        std::memcpy(&first, text.data(), sizeof first);
        std::memcpy(&last, text.data() + 3, sizeof last);
        if constexpr (std::endian::native == std::endian::big) {
            first = __builtin_bswap32(first);
            last = __builtin_bswap32(last);
        }
        word = (first | std::uint64_t{last} << 24) << 8 | '0';
    } else {
        return std::nullopt;
    }
    // Digits become 0 to 9; the point its own value, checked in its place.
    const std::uint64_t values = word ^ ('0' * kEveryByte);
    const std::uint64_t digits = values & ~(std::uint64_t{0xFF} << 24);
    if ((values & (std::uint64_t{0xFF} << 24)) != kPointAt3) return std::nullopt;
    if (((digits + 0x76 * kEveryByte) | digits) & (0x80 * kEveryByte)) return std::nullopt;  // a byte over 9
    // Seven digits, the point taken out, after one leading zero; then pairs,
    // quads and the whole, each step a multiply.
    std::uint64_t v = ((digits & 0xFFFFFF) | ((digits >> 8) & 0xFFFFFFFF000000)) << 8;
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
    return static_cast<FreqCount>(v);
}

// Whole numbers all the way, exact as the doubles of the general path are
// for values this small.
std::optional<FreqText> ParseShortFrequencyText(std::string_view text) {
    std::uint64_t value = 0;
    int point = -1;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char ch = text[static_cast<std::size_t>(i)];
        if (ch >= '0' && ch <= '9') {
            if (point < 0 || i - point <= 4) value = value * 10 + static_cast<unsigned>(ch - '0');
        } else if (ch == '.' && point < 0) {
            point = i;
        } else {
            return std::nullopt;  // a second point, or a foreign character: the general path says which
        }
    }
    const int decimals = point < 0 ? 0 : static_cast<int>(text.size()) - point - 1;
    if (decimals > 4) return FreqText{kTooManyDecimals, 0, false};
    for (int i = decimals; i < 4; ++i) value *= 10;
    return FreqText{{}, static_cast<FreqCount>(value), false};
}

namespace {

// "00" to "99", so that digits go out two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

char* WritePair(char* out, unsigned n) {
    std::memcpy(out, &kDigitPairs[2 * n], 2);
    return out + 2;
}

char* WriteWhole(char* out, std::uint64_t whole) {
    if (whole >= 1000) {
        char digits[20];
        int n = 0;
        for (; whole != 0; whole /= 10) digits[n++] = static_cast<char>('0' + whole % 10);
        while (n > 0) *out++ = digits[--n];
        return out;
    }
    const auto w = static_cast<unsigned>(whole);
    if (w >= 100) {
        *out++ = static_cast<char>('0' + w / 100);
        return WritePair(out, w % 100);
    }
    if (w >= 10) return WritePair(out, w);
    if (w > 0) *out++ = static_cast<char>('0' + w);
    return out;
}

}  // namespace

char* WriteFreq(char* out, FreqCount value) {
    // Whole non-negative counts, all a plan ever has, without the general path.
    const auto count = value >= 0 && value < 1e15 ? static_cast<std::uint64_t>(value) : 0;
    if (static_cast<FreqCount>(count) != value) {
        std::string text;
        AppendFreq(text, value);
        return std::copy(text.begin(), text.end(), out);
    }
    out = WriteWhole(out, count / 10000);
    const auto decimals = static_cast<unsigned>(count % 10000);
    if (decimals == 0) return out;
    *out = '.';
    WritePair(out + 1, decimals / 100);
    WritePair(out + 3, decimals % 100);
    // Trailing zeros are written and then left behind.
    const int places = decimals % 10 != 0 ? 4 : decimals % 100 != 0 ? 3 : decimals % 1000 != 0 ? 2 : 1;
    return out + 1 + places;
}

}  // namespace varo
