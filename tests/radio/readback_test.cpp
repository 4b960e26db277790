/*
 * Checks the way back from cut links to a frequency, and the warnings for frequencies the links
 * can't set exactly. Labels are parsed into a mask, whose weights add up to the synthesiser's
 * frequency; the forward walk must then return the same mask. The last test runs both directions
 * over every band.
 */
#include <gtest/gtest.h>

#include "radio/catalogue.h"
#include "radio/frequency.h"
#include "radio/link_code.h"
#include "radio/readback.h"

namespace varo {
namespace {

// Gives the count of 100 Hz that the radio code works in: MHz(175) is 1750000.
constexpr FreqCount MHz(double mhz) { return mhz * 10000; }

TEST(ReadBack, TheWorkedExamplesComeBack) {
    struct Case { int group; const char* labels; FreqCount synth; };
    const Case cases[] = {
        {2, "N9 N7 N5 N3 N2 N0 A5 A2 A1", MHz(171.4875)},
        {2, "N9 N6 N2 N0 A2 A1", MHz(166.6875) + LoadCatalogue().IfOffset(2)},
        {1, "N8 N4 N3", MHz(70)},
        {4, "E D B A 8 6 5", MHz(175)},
        {3, "N9 N6 N1 A2 A1 A0", MHz(462.4875)},
    };
    // Goes from labels to mask to frequency, then back to both. The last step holds only because
    // each frequency is on the raster; off it, the walk would settle on a lower one.
    for (const Case& k : cases) {
        const LinksRead read = ParseLinkLabels(k.group, k.labels);
        EXPECT_EQ(read.error, "") << k.labels;
        EXPECT_EQ(LinksFrequency(k.group, read.cut), k.synth) << k.labels;
        EXPECT_EQ(LinkLabels(k.group, read.cut), k.labels);
        EXPECT_EQ(LinkPositions(k.group, k.synth), read.cut) << k.labels;
    }
    // Read as the receive side: the synthesiser less the offset.
    EXPECT_EQ(FormatFreqExact(LinksFrequency(2, ParseLinkLabels(2, "N9 N7 N5 N3 N2 N0 A5 A2 A1").cut) -
                              LoadCatalogue().IfOffset(2)),
              "192.8875");
}

// Commas, blanks and tabs separate labels, repeated ones count once, and case and order don't
// matter. The same label can be good on one board and refused on another: "A" belongs to group 4
// but not to group 2.
TEST(ReadBack, LabelGrammarAndRefusals) {
    struct Case { int group; const char* text; const char* labels; const char* error; };
    const Case cases[] = {
        {2, "a1,n9  N7\tn0", "N9 N7 N0 A1", ""},
        {2, ",,N9,, ", "N9", ""},
        {4, "e d b a 8 6 5", "E D B A 8 6 5", ""},
        {4, "E,D,0", "E D 0", ""},
        {2, "N9 X1", "", "'X1' is not a link of this board; the links of this board are N9 N8 N7"},
        {2, "N9N8", "", "'N9N8' is not a link of this board"},
        {4, "N9", "", "'N9' is not a link of this board; the links of this board are F E D C B A 9 8"},
        {2, "A", "", "'A' is not a link of this board"},
        {1, "N9", "", "'N9' has no link on this board; the links of this board are N8 N7"},
        {2, "N9 n9", "", "'n9' is given twice"},
        {2, "  ", "", "no links given; the links of this board are N9 N8"},
    };
    for (const Case& k : cases) {
        const LinksRead read = ParseLinkLabels(k.group, k.text);
        // An empty expectation needs its own branch, as find would locate it in any message. The
        // others are searched for because they give only part of the text.
        if (std::string(k.error).empty()) {
            EXPECT_EQ(read.error, "") << k.text;
            EXPECT_EQ(LinkLabels(k.group, read.cut), k.labels) << k.text;
        } else {
            EXPECT_NE(read.error.find(k.error), std::string::npos) << k.text << " -> " << read.error;
            EXPECT_EQ(read.cut, 0) << k.text;
        }
    }
    EXPECT_EQ(GroupLabels(1), "N8 N7 N6 N5 N4 N3 N2 N1 N0 A5 A4 A3 A2 A1 A0");
}

// 1714870 falls between two steps of 62.5 and the links settle on the lower, 1714812.5. That takes
// a fifth decimal to show, while the frequency asked for is padded to four.
TEST(ReadBack, RastersAndTheirWarnings) {
    EXPECT_EQ(Raster(2), 62.5);
    EXPECT_EQ(Raster(3), 125);
    EXPECT_EQ(RasterWarning(2, "tx", MHz(171.4875)), "");
    EXPECT_EQ(RasterWarning(2, "tx", MHz(171.487)),
              "tx 171.4870 MHz is off the 6.25 kHz raster: the links set 171.48125 MHz");
    EXPECT_EQ(RasterWarning(3, "rx synthesiser", MHz(441.0001)),
              "rx synthesiser 441.0001 MHz is off the 12.5 kHz raster: the links set 441 MHz");
    EXPECT_EQ(FormatFreqFixed(MHz(70)), "70.0000");
    EXPECT_EQ(FormatFreqFixed(500), ".0500");
}

// Both directions agree on every frequency of every band: on the raster the
// links read back as the frequency itself; off it the warning names what
// they really set.
TEST(ReadBack, EveryFrequencyOfEveryBandBothWays) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (int group = 1; group <= kGroups; ++group) {
        for (int band = 1; band <= catalogue.RangeCount(group); ++band) {
            const BandRange range = catalogue.Range(group, band);
            // Every step of the raster, half units included.
            for (FreqCount f = range.lower; f <= range.upper; f += Raster(group)) {
                // Adding the raster stays exact in binary, and each band's lower edge is itself on
                // the raster, so f meets every step.
                ASSERT_EQ(LinksFrequency(group, LinkPositions(group, f)), f) << group << " " << f;
                ASSERT_TRUE(OnRaster(group, f)) << group << " " << f;
            }
            // Every frequency the field can hold: 100 Hz apart.
            for (FreqCount f = range.lower; f <= range.upper; f += 1) {
                bool exact = false;
                const FreqCount set = LinksFrequency(group, LinkPositions(group, f, exact));
                // The raster test, the sum of the links and the walk's own exact flag must agree,
                // or a warning could be missed or given wrongly.
                ASSERT_EQ(OnRaster(group, f), set == f) << group << " " << f;
                ASSERT_EQ(exact, set == f) << group << " " << f;
                if (set == f) continue;
                const std::string warning = RasterWarning(group, "tx", f);
                // For example, 1360001 in group 2 sets 1360000, so the warning ends with 136 MHz.
                ASSERT_TRUE(warning.ends_with("the links set " + FormatFreqExact(set) + " MHz")) << warning;
            }
        }
    }
}

}  // namespace
}  // namespace varo
