// Plan step 6, output: the CSV writer, rows written in place in room made for their longest form.
#include "plan/csv_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "radio/fast_frequency.h"
#include "radio/link_code.h"

namespace varo {
namespace {

// The bytes a field cannot hold unquoted: a quote, a line end, the separator.
constexpr std::array<bool, 256> QuotedBytes(char separator) {
    std::array<bool, 256> table{};
    for (char b : {separator, '"', '\r', '\n'}) table[static_cast<unsigned char>(b)] = true;
    return table;
}
constexpr std::array<bool, 256> kQuotedWithComma = QuotedBytes(',');
constexpr std::array<bool, 256> kQuotedWithSemicolon = QuotedBytes(';');
constexpr std::array<bool, 256> kQuotedWithTab = QuotedBytes('\t');

bool IsBlankAtAnEnd(char c) { return c == ' ' || c == '\t'; }

// Whether the text holds a byte a field can hold only quoted.
bool HasBytesToQuote(std::string_view field, char separator);

bool NeedsQuotes(std::string_view field, char separator) {
    if (field.empty()) return false;
    // Blanks at either end would be trimmed when read again.
    if (IsBlankAtAnEnd(field.front()) || IsBlankAtAnEnd(field.back())) return true;
    return HasBytesToQuote(field, separator);
}

bool HasBytesToQuote(std::string_view field, char separator) {
    // A long text (a row's warnings) is searched by the library, many bytes
    // at a time, as is a field with a separator that has no table.
    if (field.size() >= 32 || kSeparators.find(separator) == std::string_view::npos) {
        for (char b : {separator, '"', '\r', '\n'})
            if (std::memchr(field.data(), b, field.size()) != nullptr) return true;
        return false;
    }
    const std::array<bool, 256>& quoted = separator == ';'    ? kQuotedWithSemicolon
                                          : separator == '\t' ? kQuotedWithTab
                                                              : kQuotedWithComma;
    for (char c : field)
        if (quoted[static_cast<unsigned char>(c)]) return true;
    return false;
}

// Debug and fuzzing builds check that no row writes past its room.
constexpr bool kRowBoundsChecked = VARO_CHECK_ROW_BOUNDS != 0;
// Bytes past a row's room that the builds that check bounds watch: more
// than any one copy of the writers (a label block) can reach beyond it.
constexpr std::size_t kGuardBytes = 64;
constexpr char kGuardByte = '\xA5';

// A row that wrote past its room has overwritten what follows it, so it
// ends the program at once, in the builds that look (debug and fuzzing).
void CheckWithinBound(std::string_view guard, std::size_t written, std::size_t bound) {
    if (!kRowBoundsChecked) return;
    if (written <= bound && guard.find_first_not_of(kGuardByte) == std::string_view::npos) return;
    std::fprintf(stderr, "varo: a CSV row of %zu bytes wrote past its bound of %zu\n", written, bound);
    std::abort();
}

}  // namespace

// Every field quoted with its quotes doubled, and every result at its
// longest; four bytes a result column hold the quotes of those quoted,
// the synthesiser's frequency between decimal commas among them.
std::size_t CsvRowBound(const PlanRow& p) {
    std::size_t n = 2 * (p.status.size() + p.tx_warning.size() + p.rx_warning.size() + p.other_warning.size() +
                         p.check.size() + p.tx_text.size() + p.rx_text.size() + 2 * std::size(kResultColumns));
    // Each field's bound, summed: its text is at most what was read of it.
    n += 2 * (p.record.bytes + p.record.count);
    return n + p.header.count + p.record.count + p.columns.cells.size() + 2 * kMaxLabelWords + kMaxFreqText;
}

namespace {

bool HasWarnings(const PlanRow& p) {
    return !(p.tx_warning.empty() && p.rx_warning.empty() && p.other_warning.empty());
}

// The text with each quote doubled, as it stands between quotes.
char* WriteDoubled(char* out, std::string_view text) {
    // Copied a run at a time.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t quote = std::min(text.find('"', from), text.size());
        const std::string_view run = text.substr(from, quote - from);
        out = std::copy(run.begin(), run.end(), out);
        if (quote == text.size()) break;
        *out++ = '"';
        *out++ = '"';
        from = quote + 1;
    }
    return out;
}

// Called only for a row with warnings: most have none, and skip the call.
// They are one field, "; " between them, put together where it stands.
char* WriteWarnings(char* out, const PlanRow& p) {
    std::string_view parts[3];
    std::size_t count = 0;
    for (std::string_view part : {p.tx_warning, p.rx_warning, p.other_warning})
        if (!part.empty()) parts[count++] = part;
    const char separator = p.style.separator;
    bool quoted = (count > 1 && separator == ';') || IsBlankAtAnEnd(parts[0].front()) ||
                  IsBlankAtAnEnd(parts[count - 1].back());
    for (std::size_t i = 0; i < count && !quoted; ++i) quoted = HasBytesToQuote(parts[i], separator);
    if (quoted) *out++ = '"';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out = std::copy_n("; ", 2, out);
        out = quoted ? WriteDoubled(out, parts[i]) : std::copy(parts[i].begin(), parts[i].end(), out);
    }
    if (quoted) *out++ = '"';
    return out;
}

char* WriteQuotedSynthesiser(char* out, const PlanRow& p);

// In the plan's decimal mark.
[[gnu::always_inline]] inline char* WriteSynthesiser(char* out, const PlanRow& p) {
    if (p.style.decimal_mark == p.style.separator) [[unlikely]]
        return WriteQuotedSynthesiser(out, p);
    char* end = WriteFreq(out, p.result.rx_synth);
    if (p.style.decimal_mark != '.') std::replace(out, end, '.', p.style.decimal_mark);
    return end;
}

// Quoted where the mark is the separator too: decimal commas between commas.
[[gnu::noinline]] char* WriteQuotedSynthesiser(char* out, const PlanRow& p) {
    *out = '"';
    char* end = WriteFreq(out + 1, p.result.rx_synth);
    std::replace(out + 1, end, '.', p.style.decimal_mark);
    *end = '"';
    return end + 1;
}

char* WriteResult(char* out, const PlanRow& p, std::size_t k) {
    const ChannelResult& r = p.result;
    const bool accepted = p.accepted;
    switch (k) {
        case kTxLinks: return accepted ? WriteLinkWords(out, r.group, r.tx_links) : out;
        case kRxSynth: return accepted && r.rx != 0 ? WriteSynthesiser(out, p) : out;
        case kRxLinks: return accepted ? WriteLinkWords(out, r.group, r.rx_links) : out;
        case kStatus: return accepted ? std::copy(kAccepted.begin(), kAccepted.end(), out)
                                      : WriteCsvField(out, p.status, p.style.separator);
        case kWarning: return HasWarnings(p) ? WriteWarnings(out, p) : out;
        default: return WriteCsvField(out, p.check, p.style.separator);
    }
}

// tx_links to warning, separated, for an accepted row or a refused one.
char* WriteComputedResults(char* out, const PlanRow& p) {
    const char separator = p.style.separator;
    if (!p.accepted) {
        out[0] = out[1] = out[2] = separator;
        out = WriteCsvField(out + 3, p.status, separator);
    } else {
        const ChannelResult& r = p.result;
        out = WriteLinkWords(out, r.group, r.tx_links);
        *out++ = separator;
        if (r.rx != 0) out = WriteSynthesiser(out, p);
        *out++ = separator;
        out = WriteLinkWords(out, r.group, r.rx_links);
        *out++ = separator;
        out = std::copy(kAccepted.begin(), kAccepted.end(), out);
    }
    *out++ = separator;
    return HasWarnings(p) ? WriteWarnings(out, p) : out;
}

// A text of one to two words, as its first and last word.
template <typename Word>
char* CopyOverlapping(char* out, std::string_view text) {
    Word head, tail;
    std::memcpy(&head, text.data(), sizeof head);
    std::memcpy(&tail, text.data() + text.size() - sizeof tail, sizeof tail);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + text.size() - sizeof tail, &tail, sizeof tail);
    return out + text.size();
}

// Most fields are a few bytes: two overlapping copies of fixed size, which
// the compiler makes moves, rather than a call.
char* CopyText(char* out, std::string_view text) {
    const std::size_t n = text.size();
    if (n >= 8 && n <= 16) return CopyOverlapping<std::uint64_t>(out, text);
    if (n >= 4 && n < 8) return CopyOverlapping<std::uint32_t>(out, text);
    return std::copy(text.begin(), text.end(), out);
}

// A field as the output carries it: its bytes as they came.
char* WriteInputField(char* out, const CsvRecord& row, std::size_t i, char separator) {
    if (i >= row.count) return out;
    const std::string_view text = row.fields[i].text;
    return row.fields[i].quoted ? WriteCsvField(out, text, separator) : CopyText(out, text);
}

// The tx or rx column: the field as it came, or as the row rewrote it.
char* WriteFrequency(char* out, const PlanRow& p, std::size_t i, std::string_view text) {
    return text.empty() ? WriteInputField(out, p.record, i, p.style.separator)
                        : WriteCsvField(out, text, p.style.separator);
}

}  // namespace

char* WriteCsvField(char* out, std::string_view field, char separator) {
    if (!NeedsQuotes(field, separator)) return std::copy(field.begin(), field.end(), out);
    *out++ = '"';
    out = WriteDoubled(out, field);
    *out++ = '"';
    return out;
}

void AppendCsvField(std::string& out, std::string_view field, char separator) {
    const std::size_t at = out.size();
    out.resize(at + CsvFieldBound(field));
    out.resize(static_cast<std::size_t>(WriteCsvField(out.data() + at, field, separator) - out.data()));
}

void BeginCsv(std::string& out, const CsvRecord& header, const PlanColumns& columns, const PlanStyle& style) {
    // A spreadsheet reads a file as UTF-8 only where it begins with the mark.
    if (style.byte_order_mark) out += "\xEF\xBB\xBF";
    if (style.separator_line) {
        out += "sep=";
        out += style.separator;
        out += '\n';
    }
    for (std::size_t i = 0; i < header.count; ++i) {
        if (i > 0) out += style.separator;
        AppendCsvField(out, header.Field(i), style.separator);
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (!columns.written[k] || columns.result[k] != kNoColumn) continue;
        out += style.separator;
        out += kResultColumns[k];
    }
    out += '\n';
}

namespace {

// The row written at o, which has room for its longest form; returns its end.
char* WriteCsvRow(char* o, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const char separator = p.style.separator;
    // Each cell ends with a separator; the last one's gives way to the fields
    // past the header's, or the line end.
    for (const OutputCell& cell : p.columns.cells) {
        switch (cell.kind) {
            case OutputCell::kField: o = WriteInputField(o, row, cell.index, separator); break;
            case OutputCell::kTx: o = WriteFrequency(o, p, cell.index, p.tx_text); break;
            case OutputCell::kRx: o = WriteFrequency(o, p, cell.index, p.rx_text); break;
            case OutputCell::kResult: o = WriteResult(o, p, cell.index); break;
            case OutputCell::kComputedResults: o = WriteComputedResults(o, p); break;
        }
        *o++ = separator;
    }
    // Fields past the header's are kept, after the results.
    for (std::size_t i = p.header.count; i < row.count; ++i) {
        o = WriteInputField(o, row, i, separator);
        *o++ = separator;
    }
    o[-1] = '\n';
    return o;
}

}  // namespace

bool AppendCsvRow(RowText& out, const PlanRow& p) {
    const std::size_t bound = CsvRowBound(p);
    if (bound > out.room()) return false;
    char* const at = out.end();
    // The guard takes only room there is; a write past it the sanitizers catch.
    const std::size_t guard = std::min(kGuardBytes, out.room() - bound);
    if (kRowBoundsChecked) std::memset(at + bound, kGuardByte, guard);
    const auto written = static_cast<std::size_t>(WriteCsvRow(at, p) - at);
    CheckWithinBound(std::string_view(at + bound, guard), written, bound);
    out.Took(written);
    return true;
}

}  // namespace varo
