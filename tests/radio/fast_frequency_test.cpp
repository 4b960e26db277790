// The frequency text's fast paths against their general twins: a few cases
// each, then every text of a small alphabet and many random ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "radio/fast_frequency.h"
#include "radio/frequency.h"

namespace varo {
namespace {

// Calls check on every text of each length in [shortest, longest] over the alphabet.
void EveryText(std::string_view alphabet, std::size_t shortest, std::size_t longest,
               const std::function<void(const std::string&)>& check) {
    std::string text;
    std::function<void()> extend = [&] {
        if (text.size() >= shortest) check(text);
        if (text.size() == longest) return;
        for (char c : alphabet) {
            text.push_back(c);
            extend();
            text.pop_back();
        }
    };
    extend();
}

// Random texts near a frequency's form: digits and points mostly, with the
// bytes either side of the digits, a blank, a comma and any byte at all.
class TextMaker {
public:
    std::string Text(std::size_t longest) {
        std::string text(Below(longest + 1), '0');
        for (char& c : text) c = Byte();
        return text;
    }
    // A plan's usual "ddd.dddd" or "dd.dddd" with up to two bytes changed.
    std::string NearFourDecimals() {
        std::string text = Below(2) == 0 ? "ddd.dddd" : "dd.dddd";
        for (char& c : text)
            if (c == 'd') c = static_cast<char>('0' + Below(10));
        for (std::size_t changes = Below(3); changes > 0; --changes) text[Below(text.size())] = Byte();
        return text;
    }
    std::uint64_t Below(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random_); }
    std::mt19937_64& random() { return random_; }

private:
    char Byte() {
        constexpr std::string_view kNear = "0123456789....../: ,\x80\xFF";
        return Below(8) == 0 ? static_cast<char>(Below(256)) : kNear[Below(kNear.size())];
    }
    std::mt19937_64 random_{20261224};
};

// Digits, then a point, then four digits; seven or eight characters.
bool HasFourDecimalsForm(std::string_view text) {
    if (text.size() != 7 && text.size() != 8) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool point_here = i == text.size() - 5;
        if (point_here ? text[i] != '.' : text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::string Said(const FreqText& parsed) {
    return std::string(parsed.error.text()) + " " + std::to_string(parsed.value) + (parsed.foreign ? " foreign" : "");
}

// The word reading takes every text of the form, and only those, with the
// general check's value.
void ExpectFourDecimalsAsTheGeneralCheck(const std::string& text) {
    const std::optional<FreqCount> fast = FourDecimalsValue(text);
    ASSERT_EQ(fast.has_value(), HasFourDecimalsForm(text)) << '"' << text << '"';
    if (!fast) return;
    const FrequencyField general = CheckFrequencyFieldGenerally(text);
    ASSERT_TRUE(general.error.accepted()) << text;
    ASSERT_EQ(*fast, general.value) << text;
}

// The whole-number reading gives what the general one gives, and leaves to
// it only a text with a second point or a foreign character, which it refuses.
void ExpectShortTextAsTheGeneralParse(const std::string& text) {
    const std::optional<FreqText> fast = ParseShortFrequencyText(text);
    const FreqText general = ParseFrequencyTextGenerally(text);
    const bool punted = text.find_first_not_of("0123456789.") != std::string::npos ||
                        text.find('.') != text.rfind('.');
    ASSERT_EQ(!fast, punted) << '"' << text << '"';
    if (fast) ASSERT_EQ(Said(*fast), Said(general)) << '"' << text << '"';
    else ASSERT_FALSE(general.error.accepted()) << '"' << text << '"';
}

void ExpectWrittenAsFormatted(FreqCount value) {
    char text[kMaxFreqText];
    const char* end = WriteFreq(text, value);
    ASSERT_LE(static_cast<std::size_t>(end - text), kMaxFreqText) << value;
    ASSERT_EQ(std::string(static_cast<const char*>(text), end), FormatFreq(value)) << value;
}

TEST(FastFrequency, FourDecimalsCases) {
    for (const char* text : {"171.4875", "70.0125", "000.0000", "999.9999", "09.9990", "171.487", "171.48750",
                             "171,4875", "1714.875", "17.14875", "171.4875 ", "/71.4875", ":71.4875", "171..875",
                             "", "\x80\x80\x80.\x80\x80\x80\x80"})
        ExpectFourDecimalsAsTheGeneralCheck(text);
}

TEST(FastFrequency, FourDecimalsAgainstTheGeneralCheck) {
    // Every text of digits at both ends of their range, the point and the
    // bytes beside '0' and '9', at the two lengths the word reading takes.
    EveryText("09./:", 7, 7, ExpectFourDecimalsAsTheGeneralCheck);
    EveryText("09.\x80", 8, 8, ExpectFourDecimalsAsTheGeneralCheck);
    TextMaker maker;
    for (int i = 0; i < 100000; ++i) {
        ExpectFourDecimalsAsTheGeneralCheck(maker.NearFourDecimals());
        ExpectFourDecimalsAsTheGeneralCheck(maker.Text(9));
    }
}

TEST(FastFrequency, ShortTextCases) {
    for (const char* text : {"171.4875", "171.", "136", ".5", "0.05", "", ".", "000.000", "99999999", "1.23456",
                             "1234.567", "1.2.3", "..", "1,5", "-1", "1 "})
        ExpectShortTextAsTheGeneralParse(text);
}

TEST(FastFrequency, ShortTextAgainstTheGeneralParse) {
    EveryText("0159.x", 0, 6, ExpectShortTextAsTheGeneralParse);
    TextMaker maker;
    for (int i = 0; i < 100000; ++i) {
        ExpectShortTextAsTheGeneralParse(maker.Text(static_cast<std::size_t>(kFreqFieldLength)));
        ExpectShortTextAsTheGeneralParse(maker.NearFourDecimals());
    }
}

TEST(FastFrequency, WrittenCases) {
    for (FreqCount value : {0.0, 1.0, 9.0, 10.0, 500.0, 9999.0, 10000.0, 700000.0, 1714875.0, 1714870.0, 4624875.0,
                            1e14 + 1, 1e15 - 1, 1e15, 1234.5, 0.4999, -10.0, -1.0, 1e16, 1e30})
        ExpectWrittenAsFormatted(value);
}

TEST(FastFrequency, WrittenAsTheGeneralFormat) {
    for (FreqCount value = 0; value < 2e5; ++value) ExpectWrittenAsFormatted(value);
    // Whole counts of every length up to the fast path's limit and past it,
    // then values it leaves to the general path: fractions and negatives.
    TextMaker maker;
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t limit = 1;
        for (std::uint64_t digits = maker.Below(17); digits > 0; --digits) limit *= 10;
        ExpectWrittenAsFormatted(static_cast<FreqCount>(maker.Below(limit)));
    }
    std::uniform_real_distribution<FreqCount> any(-2e6, 2e6);
    for (int i = 0; i < 100000; ++i) ExpectWrittenAsFormatted(any(maker.random()));
}

}  // namespace
}  // namespace varo
