#include "radio/link_code.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>


namespace varo {

namespace {

// The weights come in runs that halve from one position to the next (N9 to
// N0, A5 to A0). On such a run the greedy walk takes exactly the binary
// digits of rest / base, or every position when rest exceeds them all; so
// each run costs one division. Weights are whole numbers of half units
// (62.5 is the finest), so the walk runs on integers, exactly.
struct Run {
    int first;           // index of its largest weight
    int count;
    std::int64_t base;   // its smallest weight, in half units
    // Worked out once: every position's digit set, the least that takes
    // them all, and where the run's digits go in the reversed mask.
    std::int64_t all = 0, reach = 0;
    int shift = 0;
};

struct Runs {
    std::array<std::array<Run, kLinkPositions>, kGroups + 1> runs{};
    std::array<int, kGroups + 1> count{};
    Runs() {
        for (int group = 1; group <= kGroups; ++group) {
            auto half_units = [group](int i) {
                return static_cast<std::int64_t>(LoadCatalogue().LinkWeights(group, i + 1) * 2);
            };
            for (int i = 0; i < kLinkPositions;) {
                if (half_units(i) == 0) {
                    ++i;
                    continue;
                }
                Run run{i, 1, half_units(i)};
                while (i + run.count < kLinkPositions && half_units(i + run.count) * 2 == run.base)
                    run.base = half_units(i + run.count++);
                run.all = (std::int64_t{1} << run.count) - 1;
                run.reach = (run.all + 1) * run.base;
                run.shift = kLinkPositions - run.first - run.count;
                runs[static_cast<std::size_t>(group)][static_cast<std::size_t>(count[static_cast<std::size_t>(group)]++)] = run;
                i += run.count;
            }
        }
    }
};

// Bits 0 to 15 in the opposite order, a byte at a time.
constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (b & (1u << bit)) table[b] |= static_cast<std::uint8_t>(0x80u >> bit);
    return table;
}();

constexpr std::uint16_t Reverse16(unsigned v) {
    return static_cast<std::uint16_t>(kReversedBytes[v & 0xFF] << 8 | kReversedBytes[(v >> 8) & 0xFF]);
}

// Made at start-up from the constant catalogue: a kilobyte, read on every
// row of a plan without a first-use test.
const Runs kWeightRuns;

}  // namespace

LinkMask LinkPositions(int group, FreqCount freq) {
    bool exact = false;
    return LinkPositions(group, freq, exact);
}

LinkMask LinkPositions(int group, FreqCount freq, bool& exact) {
    exact = false;
    if (group < 1 || group > kGroups || !(freq > 0)) return 0;
    const Runs& table = kWeightRuns;
    // A fraction of a half unit changes no comparison with whole half units;
    // the conversion drops it, as the value is positive.
    std::int64_t rest = static_cast<std::int64_t>(std::min(freq, 1e15) * 2);
    const bool whole_halves = static_cast<double>(rest) == freq * 2;
    // Bit 15 - i stands for position index i, so a run's digits go in as
    // they are, most significant first; one reversal at the end.
    unsigned reversed = 0;
    for (int r = 0; r < table.count[static_cast<std::size_t>(group)]; ++r) {
        const Run& run = table.runs[static_cast<std::size_t>(group)][static_cast<std::size_t>(r)];
        // Past the run's reach every position is taken; below it the quotient
        // fits 32 bits, which divide faster.
        const std::int64_t digits =
            rest >= run.reach
                ? run.all
                : static_cast<std::int64_t>(static_cast<std::uint32_t>(rest) / static_cast<std::uint32_t>(run.base));
        rest -= digits * run.base;
        reversed |= static_cast<unsigned>(digits) << run.shift;
    }
    exact = rest == 0 && whole_halves;
    return Reverse16(reversed);
}

namespace {

// A group's labels as words, ready made for every set of positions 1 to 10
// (the N row) and 11 to 16 (the A row), so a plan's row takes two copies.
struct LabelText {
    std::array<char, 31> text{};  // ten labels and their blanks; copied whole, with the length
    std::uint8_t length = 0;
};
static_assert(sizeof(LabelText) == 32);
struct WordTables {
    std::array<std::array<LabelText, 1 << 10>, kGroups + 1> first{};
    std::array<std::array<LabelText, 1 << 6>, kGroups + 1> second{};
    std::array<std::array<LabelText, 1 << 6>, kGroups + 1> second_after_first{};  // the same after a blank
};

// Each entry is the label of its lowest position, a blank, and the entry
// without that position: one short copy each, so the tables cost little
// even for a plan of one row.
template <std::size_t N>
void FillLabelTable(std::array<LabelText, N>& table, int group, int first_position) {
    for (std::size_t bits = 1; bits < N; ++bits) {
        const int lowest = std::countr_zero(bits);
        const std::string_view label = PositionLabel(group, first_position + lowest);
        const LabelText& rest = table[bits & (bits - 1)];
        LabelText& t = table[bits];
        std::copy(label.begin(), label.end(), t.text.begin());
        std::size_t n = label.size();
        if (rest.length != 0) t.text[n++] = ' ';
        std::copy_n(rest.text.begin(), rest.length, t.text.begin() + static_cast<std::ptrdiff_t>(n));
        t.length = static_cast<std::uint8_t>(n + rest.length);
    }
}

// Out of line, so that its callers on a plan's hot path do not carry the
// set-up's registers.
[[gnu::noinline]] const WordTables& Words() {
    static const std::unique_ptr<const WordTables> tables = [] {
        auto t = std::make_unique<WordTables>();
        for (int group = 1; group <= kGroups; ++group) {
            const auto g = static_cast<std::size_t>(group);
            FillLabelTable(t->first[g], group, 1);
            FillLabelTable(t->second[g], group, 11);
            for (std::size_t bits = 1; bits < t->second[g].size(); ++bits) {
                const LabelText& plain = t->second[g][bits];
                LabelText& spaced = t->second_after_first[g][bits];
                spaced.text[0] = ' ';
                std::copy_n(plain.text.begin(), plain.length, spaced.text.begin() + 1);
                spaced.length = static_cast<std::uint8_t>(plain.length + 1);
            }
        }
        return t;
    }();
    return *tables;
}

}  // namespace

char* WriteLinkWords(char* out, int group, LinkMask positions) {
    if (group < 1 || group > kGroups || positions == 0) return out;
    const WordTables& tables = Words();
    const auto g = static_cast<std::size_t>(group);
    const LabelText& first = tables.first[g][positions & 0x3FF];
    const LabelText& second = (first.length != 0 ? tables.second_after_first : tables.second)[g][positions >> 10];
    // Whole blocks of fixed size copy faster than their exact lengths.
    std::memcpy(out, &first, sizeof first);
    out += first.length;
    std::memcpy(out, &second, sizeof second);
    return out + second.length;
}

void AppendLinkLabels(std::string& out, int group, LinkMask positions, LabelForm form) {
    if (positions == 0) return;
    const std::string_view labels = LoadCatalogue().LinkLabels(group);
    // A word drops the label's own trailing blank (group 4's digits).
    const std::size_t piece = form == LabelForm::kPieces || labels[1] != ' ' ? 3 : 2;
    char text[3 * kLinkPositions];
    std::size_t n = 0;
    for (unsigned bits = positions; bits != 0; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(bits));
        text[n] = labels[2 * i];
        text[n + 1] = labels[2 * i + 1];
        text[n + piece - 1] = ' ';
        n += piece;
    }
    out.append(text, form == LabelForm::kPieces ? n : n - 1);
}

std::string LinkLabels(int group, LinkMask positions, LabelForm form) {
    std::string out;
    AppendLinkLabels(out, group, positions, form);
    return out;
}

std::string_view PositionLabel(int group, int position) {
    if (position < 1 || position > kLinkPositions) return {};
    std::string_view label = LoadCatalogue().LinkLabels(group).substr(static_cast<std::size_t>(2 * position - 2), 2);
    if (label.back() == ' ') label.remove_suffix(1);
    return label;
}

LinkCode ComputeLinkCode(int group, FreqCount freq) {
    constexpr LinkMask kFirstLine = (1u << 10) - 1;  // positions 1 to 10
    const LinkMask taken = LinkPositions(group, freq);
    return {LinkLabels(group, taken & kFirstLine, LabelForm::kPieces),
            LinkLabels(group, taken & static_cast<LinkMask>(~kFirstLine), LabelForm::kPieces)};
}

FreqCount ReceiveSynthFreq(int group, FreqCount rx) { return rx + LoadCatalogue().IfOffset(group); }

}  // namespace varo
