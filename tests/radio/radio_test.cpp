/*
 * Checks the radio rules from the catalogue's figures through text parsing, band lookup and pair
 * verdicts to the links a frequency needs. Frequencies are counts of 100 Hz, so 1714875 is
 * 171.4875 MHz, and 0 stands for an empty field. A group from 1 to 4 selects ranges, link weights
 * and offset, and lookups of a band, slot or link give 0 for none. The field check and the fast
 * walk are also run against slower twins over exhaustive and repeatable random input.
 */
#include <gtest/gtest.h>

#include <functional>

#include "radio/catalogue.h"
#include "radio/channel.h"
#include "radio/frequency.h"
#include "radio/link_code.h"
#include "radio/pair.h"

namespace varo {
namespace {

// Fractions such as 62.5, which is 6.25 kHz, are exact in binary, so plain equality is enough.
// Group 3's two ranges share 450 to 470 MHz, which the band and pair tests below rely on. A weight
// of 0 marks a position without a link.
TEST(Catalogue, ValuesAreInHundredsOfHertz) {
    const ModelCatalogue& c = LoadCatalogue();
    EXPECT_EQ(c.Range(1, 1).lower, 700000);
    EXPECT_EQ(c.Range(1, 1).upper, 880000);
    EXPECT_EQ(c.IfOffset(1), 107000);
    // The offset is added to the receive frequency, so its sign decides the side: 700000 + 107000
    // = 807000 in group 1, but 1666875 - 214000 = 1452875 in group 2.
    for (int g = 2; g <= 4; ++g) EXPECT_EQ(c.IfOffset(g), -214000) << g;
    EXPECT_EQ(c.RangeCount(3), 2);
    EXPECT_EQ(c.Range(3, 1).lower, 4000000);
    EXPECT_EQ(c.Range(3, 1).upper, 4700000);
    EXPECT_EQ(c.Range(3, 2).lower, 4500000);
    EXPECT_EQ(c.Range(3, 2).upper, 5200000);
    EXPECT_EQ(c.Range(4, 1).upper, 1750000);
    EXPECT_EQ(c.LinkWeights(1, 1), 0);
    EXPECT_EQ(c.LinkWeights(1, 16), 62.5);
    EXPECT_EQ(c.LinkWeights(2, 11), 2000);
    EXPECT_EQ(c.LinkWeights(3, 16), 125);
    EXPECT_EQ(c.LinkWeights(3, 1), 4096000);
    EXPECT_EQ(c.LinkWeights(4, 1), 2048000);
}

TEST(Catalogue, SlotsNamesNotesAndGroups) {
    const ModelCatalogue& c = LoadCatalogue();
    const char* names[] = {"L310      Low Band", "L330      VHF HiBand", "L370      UHF",
                           "Helnix    VHF",      "L315      Low Band",   "L335      VHF HiBand"};
    for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(c.ModelName(slot), names[slot - 1]);
    // Slot 7 has a name but lies past kOfferedSlots, and FindModel refuses it; slot 8 is blanks of
    // a fixed width.
    EXPECT_EQ(c.ModelName(7), "L375      UHF");
    EXPECT_EQ(c.ModelName(8), std::string(13, ' '));
    EXPECT_EQ(c.ModelNote(8), std::string(48, ' '));
    EXPECT_EQ(c.ModelNote(1).size(), 46u);
    EXPECT_EQ(c.ModelNote(5), "The codes displayed below are open circuit pads.");
    EXPECT_EQ(kOfferedSlots, 6);
    EXPECT_EQ(OfferedItems(), "1..6");
    // The list is indexed by slot, so entry 3 is the third model and not the fourth.
    EXPECT_EQ(ModelNames()[3], "L370      UHF");
    // Slots 5 to 8 repeat the four groups, so L315 shares L310's ranges and weights.
    const int groups[] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(ModelCatalogue::GroupOfSlot(slot), groups[slot - 1]);
    EXPECT_EQ(ModelCatalogue::GroupOfSlot(0), 0);
}

// line1 holds the links of positions 1 to 10, line2 those of 11 to 16. Each piece is three
// characters wide with its trailing blanks, so "E" is followed by two.
struct LinkCase {
    int group;
    FreqCount freq;
    const char* line1;
    const char* line2;
    int column;  // where ShowLinkCode starts both lines, from col 2
};

// GoogleTest registers the parameterised suite as Cases/LinkCodes, so the plain tests named
// LinkCodes below don't clash with it.
class LinkCodes : public ::testing::TestWithParam<LinkCase> {};

// The walk takes each weight that still fits, from the first position down. What is left at the
// end is dropped: 1714870 stops at 1714812.5 with 57.5 over, so it ends in A0 where 1714875 ends
// in A1.
TEST_P(LinkCodes, GreedyWalkInScreenPieces) {
    const LinkCase& k = GetParam();
    const LinkCode code = ComputeLinkCode(k.group, k.freq);
    EXPECT_EQ(code.line1, k.line1);
    EXPECT_EQ(code.line2, k.line2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCodes,
    ::testing::Values(LinkCase{2, 1714875, "N9 N7 N5 N3 N2 N0 ", "A5 A2 A1 ", 12},
                      LinkCase{2, 1452875, "N9 N6 N2 N0 ", "A2 A1 ", 15},
                      LinkCase{1, 700000, "N8 N4 N3 ", "", 16},
                      LinkCase{4, 1750000, "E  D  B  A  8  6  ", "5  ", 12},
                      LinkCase{3, 4622000, "N9 N6 N0 ", "A5 A4 ", 16},
                      LinkCase{3, 4624875, "N9 N6 N1 ", "A2 A1 A0 ", 16},
                      LinkCase{2, 1714870, "N9 N7 N5 N3 N2 N0 ", "A5 A2 A0 ", 12}));

// Bit p - 1 stands for position p: N9 is bit 0 and A0 bit 15. The labels therefore run from the
// low bit up, the reverse of how the binary literal reads.
TEST(LinkCodes, PositionsAndLabels) {
    EXPECT_EQ(LinkPositions(2, 1714875), 0b0110'0110'1101'0101);  // A1 A2 A5 N0 N2 N3 N5 N7 N9, high bit first
    EXPECT_EQ(LinkPositions(2, 0), 0);
    EXPECT_EQ(ComputeLinkCode(2, 0).line1, "");
    EXPECT_EQ(LinkLabels(2, LinkPositions(2, 1714875)), "N9 N7 N5 N3 N2 N0 A5 A2 A1");
    EXPECT_EQ(LinkLabels(4, LinkPositions(4, 1750000)), "E D B A 8 6 5");
    EXPECT_EQ(LinkLabels(4, LinkPositions(4, 1750000), LabelForm::kPieces), "E  D  B  A  8  6  5  ");
    EXPECT_EQ(LinkLabels(2, 0), "");
    EXPECT_EQ(PositionLabel(4, 1), "F");
    EXPECT_EQ(PositionLabel(1, 16), "A0");
    EXPECT_EQ(ReceiveSynthFreq(2, 1666875), 1452875);
    EXPECT_EQ(ReceiveSynthFreq(1, 700000), 807000);
}

// The point goes four digits from the right, then trailing zeros and a lone leading zero are
// dropped: 500 is 0.0500 and becomes ".05", while 700000 loses its point as well.
TEST(FormatFreq, FourDecimalPlaces) {
    const std::pair<FreqCount, const char*> cases[] = {
        {1714875, "171.4875"}, {1721250, "172.125"}, {700000, "70"}, {107000, "10.7"},
        {-214000, "-21.4"},    {1000, ".1"},         {999999990000, "99999999"},
        {500, ".05"},          {1, ".0001"},         {10, ".001"}, {-500, "-.05"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFreq(value), text) << value;
}

// An empty Verdict means accepted. A missing part on either side of the point counts as zero, so
// even "." passes, and a second point outranks too many decimals, as "1.2.34567" shows. A refused
// text has the value 0.
TEST(FrequencyText, FormChecksAndConversion) {
    struct Case { const char* text; Verdict error; FreqCount value; };
    const Case cases[] = {
        {"171.4875", {}, 1714875}, {"171.", {}, 1710000},   {"171.48", {}, 1714800}, {"136", {}, 1360000},
        {".5", {}, 5000},          {"0.05", {}, 500},      {"", {}, 0},            {".", {}, 0},
        {"000.000", {}, 0},        {"99999999", {}, 999999990000},
        {"1.2.3", kInvalidFrequency, 0}, {"1.23456", kTooManyDecimals, 0}, {"1.2.34567", kInvalidFrequency, 0},
        {"..", kInvalidFrequency, 0},
    };
    for (const Case& k : cases) {
        const FreqText parsed = ParseFrequencyText(k.text);
        EXPECT_EQ(parsed.error, k.error) << k.text;
        EXPECT_EQ(parsed.value, k.value) << k.text;
    }
}

// A text from a plan gets the field's checks in the order the form makes
// them: characters, then decimals, then length.
TEST(FrequencyText, FieldChecksInTheFormsOrder) {
    struct Case { const char* text; Verdict error; FreqCount value; };
    // The limit is eight characters, the point included: "1234567." passes, but "0171.4875" is
    // refused although its leading zero adds nothing. Blanks aren't trimmed.
    const Case cases[] = {
        {"171.4875", {}, 1714875},  {"", {}, 0},   {".", {}, 0},   {"0", {}, 0}, {"99999999", {}, 999999990000},
        {"1234567.", {}, 12345670000},
        {"171.4875 ", kInvalidFrequency, 0},     {"1,5", kInvalidFrequency, 0},  {"1.2.3", kInvalidFrequency, 0},
        {"-1", kInvalidFrequency, 0},           {"1.23456", kTooManyDecimals, 0},
        {"1234.48751x", kInvalidFrequency, 0},  // a foreign character outranks the decimals
        {"12345.67891", kTooManyDecimals, 0},   // the decimals outrank the length
        {"123456789", kInvalidFrequency, 0},    {"0171.4875", kInvalidFrequency, 0},
        {"99999999999999999999999", kInvalidFrequency, 0},
    };
    for (const Case& k : cases) {
        const FrequencyField field = CheckFrequencyField(k.text);
        EXPECT_EQ(field.error, k.error) << k.text;
        EXPECT_EQ(field.value, k.value) << k.text;
    }
}

// The field check on every text of a few characters near the edges of a
// digit, against the form's own conversion.
TEST(FrequencyText, FieldCheckAgreesWithTheFormOnEveryShortText) {
    // '/' and ':' are the neighbours of '0' and '9', and \xB0 is '0' with its top bit set, so a
    // check that is loose about ranges or drops that bit would show here.
    const std::string alphabet = "059./: \x80\xB0";
    // Length is looked at only once the parse has accepted the text, so that too many decimals
    // keeps its own verdict; a foreign character overrides both.
    const auto form = [](const std::string& text) -> FrequencyField {
        const FreqText parsed = ParseFrequencyText(text);
        if (parsed.foreign || (parsed.error.accepted() && text.size() > 8)) return {kInvalidFrequency, 0};
        return {parsed.error, parsed.value};
    };
    // The check's verdict and value, as one text that a failure shows.
    const auto said = [](const FrequencyField& field) {
        return std::string(field.error.text()) + " " + std::to_string(field.value);
    };
    const auto check_and_form = [&](const std::string& text) {
        return std::pair(said(CheckFrequencyField(text)), said(form(text)));
    };
    std::string text;
    // Grows one shared text and checks it only at full length. A failed ASSERT leaves just this
    // call, so the pop_back in the caller still runs and the remaining texts are tried.
    std::function<void(std::size_t)> every = [&](std::size_t length) {
        if (text.size() == length) {
            const auto [check, expected] = check_and_form(text);
            ASSERT_EQ(check, expected) << text;
            return;
        }
        for (char c : alphabet) {
            text.push_back(c);
            every(length);
            text.pop_back();
        }
    };
    // Nine characters at lengths 0 to 6 make 597871 texts, the empty one among them.
    for (std::size_t length = 0; length <= 6; ++length) every(length);
    // Four decimals as plans have them, "ddd.dddd" and "dd.dddd", with any
    // two characters changed.
    for (const std::string typical : {"171.4875", "70.0125"}) {
        for (std::size_t i = 0; i < typical.size(); ++i)
            for (std::size_t j = i; j < typical.size(); ++j)
                for (char a : alphabet + "1")
                    for (char b : alphabet) {
                        // When j equals i the second write replaces the first, which covers single
                        // changes too.
                        std::string t = typical;
                        t[i] = a;
                        t[j] = b;
                        const auto [check, expected] = check_and_form(t);
                        ASSERT_EQ(check, expected) << t;
                    }
    }
    // Longer texts: digits with a point in each place, and one foreign character.
    for (const std::string digits : {"1714875", "12345678", "00000000", "99999999", "123456789"}) {
        // The point also goes before the first digit and after the last, hence <=. With "1714875"
        // and at = 3 the texts include "171.4875", which is accepted, and "171.48751", which has a
        // decimal too many.
        for (std::size_t at = 0; at <= digits.size(); ++at) {
            std::string with_point = digits;
            with_point.insert(at, ".");
            for (const std::string& t : {digits, with_point, with_point + "1", "x" + with_point, with_point + "/"}) {
                const auto [check, expected] = check_and_form(t);
                ASSERT_EQ(check, expected) << t;
            }
        }
    }
}

// The result is the range's number from 1. The upper edge 1740000 is inside and one count more is
// out; 4600000 lies in both ranges of group 3 and gives the first.
TEST(FrequencyText, BandsAreInclusiveAndFirstRangeWins) {
    EXPECT_EQ(FindBand(2, 1714875), 1);
    EXPECT_EQ(FindBand(2, 1360000), 1);
    EXPECT_EQ(FindBand(2, 1740000), 1);
    EXPECT_EQ(FindBand(2, 1740001), 0);
    EXPECT_EQ(FindBand(2, 5000), 0);
    EXPECT_EQ(FindBand(3, 4600000), 1);
    EXPECT_EQ(FindBand(3, 4800000), 2);
    EXPECT_EQ(FindBand(3, 3999999), 0);
    EXPECT_EQ(FindBand(2, 0), 0);
}

// The first text has 46 characters, which leaves 32 of the 78 columns: half of that plus 2 starts
// it in column 18.
TEST(FrequencyText, RangeTextsAndWhereTheyStart) {
    struct Case { int group; const char* text; std::size_t start; };
    const Case cases[] = {
        {1, "frequency is from 70 MHz to 88 MHz (inclusive)", 18},
        {2, "frequency is from 136 MHz to 174 MHz (inclusive)", 17},
        {4, "frequency is from 160 MHz to 175 MHz (inclusive)", 17},
        {3, "frequency is from 400 MHz to 470 MHz OR 450 MHz to 520 MHz (inclusive)", 6},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(RangeText(k.group), k.text);
        // Centred in 78 columns from column 2.
        EXPECT_EQ(2 + (78 - std::string_view(k.text).size()) / 2, k.start) << k.group;
    }
}

struct PairCase {
    const char* name;
    int group;
    FreqCount tx, rx;
    Verdict verdict;
};

TEST(PairCheck, PrecedenceOfRefusals) {
    const PairCase cases[] = {
        {"both in band", 2, 1714875, 1666875, {}},
        {"rx out", 2, 0, 2000000, kRxOutOfRange},
        {"tx out, rx empty", 2, 2000000, 0, kTxOutOfRange},
        {"both out: rx wins", 2, 2000000, 2000000, kRxOutOfRange},
        {"overlap holds both", 3, 4600000, 4800000, {}},
        {"no common range", 3, 4100000, 4800000, kNotSameRange},
        {"tx alone", 3, 4100000, 0, {}},
        {"rx alone", 2, 0, 1666875, {}},
        {"none", 2, 0, 0, kEnterFirst},
    };
    for (const PairCase& k : cases) {
        // The bands come from FindBand, which names only the first match. 4600000 gives 1 and
        // 4800000 gives 2, yet both lie in the second range, so unequal band numbers alone must
        // not refuse a pair. An empty side has band 0 as well and must not count as out of range.
        const FrequencyPair pair{k.group, k.tx, k.rx, FindBand(k.group, k.tx), FindBand(k.group, k.rx)};
        EXPECT_EQ(JudgeFrequencyPair(pair), k.verdict) << k.name;
    }
}

// A number may have a leading zero, and a name is the whole first word in either case. A prefix, a
// trailing blank or a later word such as "VHF" finds nothing.
TEST(Channel, ModelNames) {
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"6", 6}, {"7", 0}, {"0", 0}, {"06", 6}, {"10", 0}, {"1x", 0}, {"L310", 1}, {"l330", 2}, {"L370", 3}, {"helnix", 4},
        {"L315", 5}, {"L335", 6}, {"L375", 0}, {"", 0}, {"L33", 0}, {"L330 ", 0}, {"VHF", 0},
    };
    for (const auto& [name, slot] : cases) EXPECT_EQ(FindModel(name), slot) << name;
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// The walk as the catalogue defines it, position by position on doubles,
// against the fast one the plan uses.
std::uint16_t PlainGreedyWalk(int group, FreqCount freq) {
    std::uint16_t taken = 0;
    FreqCount rest = freq;
    for (int p = 1; p <= kLinkPositions && rest > 0; ++p) {
        const FreqCount w = LoadCatalogue().LinkWeights(group, p);
        // Without the test for 0, a position that has no link would always fit and be marked as
        // cut.
        if (w != 0 && rest >= w) {
            rest -= w;
            taken = static_cast<std::uint16_t>(taken | (1u << (p - 1)));
        }
    }
    return taken;
}

// The link words that a plan's row is put together with give the same text
// as the general labels.
TEST(FastWriters, LinkWordsAreTheLabels) {
    for (int group = 1; group <= kGroups; ++group) {
        // The counter is wider than the mask: a 16-bit one would wrap before reaching the limit
        // and the loop would not end.
        for (unsigned bits = 0; bits < (1u << kLinkPositions); ++bits) {
            char text[kMaxLabelWords];
            const char* end = WriteLinkWords(text, group, static_cast<LinkMask>(bits));
            // The end pointer gives the length, so no terminator is needed; the cast makes both
            // iterators the same type.
            ASSERT_EQ(std::string(static_cast<const char*>(text), end), LinkLabels(group, static_cast<LinkMask>(bits))) << group << " " << bits;
        }
    }
}

TEST(LinkCodes, FastWalkEqualsThePlainWalk) {
    std::uint64_t state = 12345;
    // The unsigned product wraps modulo 2^64, and the fixed start makes each run draw the same
    // values.
    auto next = [&state] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int group = 1; group <= kGroups; ++group) {
        for (FreqCount f = 0; f <= 60000; f += 0.5) ASSERT_EQ(LinkPositions(group, f), PlainGreedyWalk(group, f)) << f;
        for (int i = 0; i < 200000; ++i) {
            // Halving after the conversion keeps half units, which the 62.5 weight needs.
            const FreqCount f = static_cast<FreqCount>(next() % 20000000000ULL) / 2;
            ASSERT_EQ(LinkPositions(group, f), PlainGreedyWalk(group, f)) << group << " " << f;
        }
        // A negative value takes nothing, 62.4 and 62.5 lie on either side of the smallest weight
        // of group 1, and the huge ones exceed the sum of all weights.
        for (FreqCount f : {-5.0, 0.25, 62.4, 62.5, 1e15, 1e18})
            EXPECT_EQ(LinkPositions(group, f), PlainGreedyWalk(group, f)) << group << " " << f;
    }
    // A group outside 1 to kGroups gives an empty mask.
    EXPECT_EQ(LinkPositions(0, 1714875), 0);
    EXPECT_EQ(LinkPositions(9, 1714875), 0);
}

}  // namespace
}  // namespace varo

namespace varo {
namespace {

// Each refusal carries the form's own message, which the screen and the
// plans show as it stands.
TEST(Verdicts, CarryTheFormsText) {
    EXPECT_TRUE(kAcceptedVerdict.accepted());
    EXPECT_EQ(kAcceptedVerdict.text(), "");
    // The refusals about bands are those a refusal on stderr names the bands for.
    struct Case { Verdict verdict; std::string_view text; bool about_bands; };
    // kNoMatchingBand is not about bands in this sense despite its text; just the two out-of-range
    // verdicts and kNotSameRange are.
    const Case cases[] = {
        {kInvalidFrequency, "Invalid frequency", false},
        {kTooManyDecimals, "Too many decimal places", false},
        {kNoMatchingBand, "The frequency does not match the model, Please check", false},
        {kRxOutOfRange, "The receive frequency is out of range", true},
        {kTxOutOfRange, "The transmit frequency is out of range", true},
        {kNotSameRange, "The frequencies must both in the same range", true},
        {kEnterFirst, "Please enter frequencies first", false},
        {kUnknownModel, "unknown model", false},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(k.verdict.accepted()) << k.text;
        EXPECT_EQ(k.verdict.text(), k.text);
        EXPECT_EQ(k.verdict.AboutBands(), k.about_bands) << k.text;
    }
}

}  // namespace
}  // namespace varo
