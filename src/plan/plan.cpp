#include "plan/plan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "plan/cores.h"
#include "radio/frequency.h"
#include "radio/letters.h"
#include "radio/link_code.h"
#include "radio/readback.h"

namespace varo {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr std::string_view kRequired[] = {"model", "tx", "rx"};

std::string Where(std::string_view name, long line) { return "varo: " + std::string(name) + ":" + std::to_string(line); }

// The first column of the header with that name, in any case, or kNoColumn.
std::size_t FindColumn(const CsvRecord& header, std::string_view column) {
    for (std::size_t i = 0; i < header.count; ++i)
        if (SameLetters(header.Field(i), column)) return i;
    return kNoColumn;
}

std::optional<PlanColumns> FindColumns(const CsvRecord& header, std::string_view name, PlanMode mode,
                                       std::string& error) {
    PlanColumns c;
    for (std::size_t k = 0; k < kResultCount; ++k) c.result[k] = FindColumn(header, kResultColumns[k]);
    if (mode == PlanMode::kCheck) {
        c.recorded_tx = std::exchange(c.result[kTxLinks], kNoColumn);
        c.recorded_rx = std::exchange(c.result[kRxLinks], kNoColumn);
        c.written[kTxLinks] = c.written[kRxLinks] = false;
        c.written[kCheck] = true;
    } else {
        c.result[kCheck] = kNoColumn;  // an earlier check's verdict is carried, as any column
    }
    c.result_of.assign(header.count, kNoColumn);
    for (std::size_t k = kResultCount; k-- > 0;)
        if (c.result[k] != kNoColumn) c.result_of[c.result[k]] = k;
    std::size_t* const index[] = {&c.model, &c.tx, &c.rx};
    for (std::size_t k = 0; k < 3; ++k) {
        *index[k] = FindColumn(header, kRequired[k]);
        if (*index[k] == kNoColumn) {
            error = Where(name, header.line) + ": the header has no '" +
                    std::string(kRequired[k]) + "' column (a plan needs model, tx and rx)";
            return std::nullopt;
        }
    }
    return c;
}

// Fields past the header's that hold something: they have no column.
bool HasMoreFields(const CsvRecord& row, const CsvRecord& header) {
    for (std::size_t i = header.count; i < row.count; ++i)
        if (!row.Field(i).empty()) return true;
    return false;
}

// What stops the row being read as a channel, or empty.
std::string_view ReadingProblem(const CsvRecord& row, const CsvRecord& header) {
    if (row.too_long) return kLineTooLong;
    if (row.unterminated_quote) return kUnterminatedQuote;
    if (row.invalid_text) return kInvalidText;
    if (HasMoreFields(row, header)) return kMoreFields;
    return {};
}

// What a field is called: its column's name, or its number past the header.
std::string FieldLabel(const CsvRecord& header, std::size_t i) {
    return i < header.count ? std::string(header.Field(i)) : "field " + std::to_string(i + 1);
}

std::string ColumnName(const CsvRecord& header, std::size_t i) {
    return i < header.count ? "column '" + FieldLabel(header, i) + "'" : FieldLabel(header, i);
}

const std::string& OverTheLimit() {
    static const std::string text = "(over " + std::to_string(kMaxRecordBytes / 1024) + " KiB)";
    return text;
}

// The stderr line for a row that could not be read whole.
std::string Diagnostic(std::string_view name, const CsvRecord& row, const CsvRecord& header, std::string_view problem) {
    std::string line = Where(name, row.line) + ": " + std::string(problem);
    if (problem == kInvalidText) {
        for (std::size_t i = 0; i < row.count; ++i)
            if (!row.fields[i].clean) return line + " in " + ColumnName(header, i);
    }
    if (problem == kUnterminatedQuote) return line + " (it opens on this line and runs to the end of the input)";
    if (problem == kLineTooLong) return line + " " + OverTheLimit();
    return line;
}

void BeginCsv(std::string& out, const CsvRecord& header, const PlanColumns& columns) {
    for (std::size_t i = 0; i < header.count; ++i) {
        if (i > 0) out += ',';
        AppendCsvField(out, header.Field(i));
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (!columns.written[k] || columns.result[k] != kNoColumn) continue;
        out += ',';
        out += kResultColumns[k];
    }
    out += '\n';
}

// The most a row can take: every field quoted with its quotes doubled,
// and every result at its longest.
std::size_t RowBound(const PlanRow& p) {
    std::size_t n = p.header.count + p.record.count + kResultCount + 8;
    for (std::size_t i = 0; i < p.record.count; ++i) n += CsvFieldBound(p.record.fields[i].text);
    for (std::string_view text : {p.status, p.tx_warning, p.rx_warning, p.check, p.filled_tx, p.filled_rx})
        n += CsvFieldBound(text);
    return n + 2 * kMaxLabelWords + kMaxFreqText;
}

char* WriteWarnings(char* out, const PlanRow& p) {
    if (p.tx_warning.empty() || p.rx_warning.empty())
        return WriteCsvField(out, p.tx_warning.empty() ? p.rx_warning : p.tx_warning);
    return WriteCsvField(out, std::string(p.tx_warning) + "; " + std::string(p.rx_warning));
}

char* WriteResult(char* out, const PlanRow& p, std::size_t k) {
    const ChannelResult& r = p.result;
    const bool accepted = p.status == kAccepted;
    switch (k) {
        case kTxLinks: return accepted ? WriteLinkWords(out, r.group, r.tx_links) : out;
        case kRxSynth: return accepted && r.rx != 0 ? WriteFreq(out, r.rx_synth) : out;
        case kRxLinks: return accepted ? WriteLinkWords(out, r.group, r.rx_links) : out;
        case kStatus: return WriteCsvField(out, p.status);
        case kWarning: return WriteWarnings(out, p);
        default: return WriteCsvField(out, p.check);
    }
}

// A field as the output carries it: unchanged, or empty where it is not text.
char* WriteInputField(char* out, const CsvRecord& row, std::size_t i) {
    if (i >= row.count || !row.fields[i].clean) return out;
    const std::string_view text = row.fields[i].text;
    return row.fields[i].quoted ? WriteCsvField(out, text) : std::copy(text.begin(), text.end(), out);
}

// The row is put together in place, in room made for its longest form.
void AppendCsvRow(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const std::size_t at = out.size();
    out.resize(at + RowBound(p));
    char* o = out.data() + at;
    for (std::size_t i = 0; i < p.header.count; ++i) {
        if (i > 0) *o++ = ',';
        if (const std::size_t k = p.columns.ResultAt(i); k != kNoColumn) o = WriteResult(o, p, k);
        else if (i == p.columns.tx && !p.filled_tx.empty()) o = std::copy(p.filled_tx.begin(), p.filled_tx.end(), o);
        else if (i == p.columns.rx && !p.filled_rx.empty()) o = std::copy(p.filled_rx.begin(), p.filled_rx.end(), o);
        else o = WriteInputField(o, row, i);
    }
    for (std::size_t k = 0; k < kResultCount; ++k) {
        if (!p.columns.written[k] || p.columns.result[k] != kNoColumn) continue;
        *o++ = ',';
        o = WriteResult(o, p, k);
    }
    // Fields past the header's are kept, after the results.
    for (std::size_t i = p.header.count; i < row.count; ++i) {
        *o++ = ',';
        o = WriteInputField(o, row, i);
    }
    *o++ = '\n';
    out.resize(static_cast<std::size_t>(o - out.data()));
}

void BeginSheet(std::string& out, const CsvRecord&, const PlanColumns&) {
    out += "Cut the links marked X, keep those marked . (a - marks a position with no link).\n\n";
}

void AppendSheetBlock(std::string& out, const PlanRow& p) {
    const CsvRecord& row = p.record;
    const ChannelResult& r = p.result;
    out += "Channel " + std::to_string(p.channel) + " (line " + std::to_string(row.line) + "): ";
    out += p.status;
    out += '\n';
    const ModelCatalogue& catalogue = LoadCatalogue();
    for (std::size_t i = 0; i < row.count; ++i) {
        const bool own = i == p.columns.model || i == p.columns.tx || i == p.columns.rx || p.columns.IsResult(i) ||
                         i == p.columns.recorded_tx || i == p.columns.recorded_rx;
        if (own || row.Field(i).empty() || !row.fields[i].clean) continue;
        out += "  " + FieldLabel(p.header, i) + ": " + std::string(row.Field(i)) + "\n";
    }
    if (r.slot != 0) {
        out += "  Model     " + std::string(catalogue.ModelName(r.slot)) + "\n";
        out += "            " + std::string(catalogue.ModelNote(r.slot)) + "\n";
    }
    if (!p.check.empty()) out += "  Check     " + std::string(p.check) + "\n";
    if (p.status != kAccepted) {
        out += '\n';
        return;
    }
    constexpr std::string_view kIndent = "            ";
    const auto warning = [&out, kIndent](std::string_view line) {
        if (!line.empty()) out += std::string(kIndent) + std::string(line) + "\n";
    };
    if (r.tx != 0) {
        out += "  Transmit  " + FormatFreq(r.tx) + " MHz\n";
        warning(p.tx_warning);
        out += BoardMap(r.group, r.tx_links, kIndent);
    }
    if (r.rx != 0) {
        out += "  Receive   " + FormatFreq(r.rx) + " MHz, synthesiser " + FormatFreq(r.rx_synth) + " MHz\n";
        warning(p.rx_warning);
        out += BoardMap(r.group, r.rx_links, kIndent);
    }
    out += '\n';
}

constexpr PlanWriter kWriters[] = {
    {"csv", BeginCsv, AppendCsvRow, false},         // the plan's columns with the result columns
    // The sheet numbers its channels, which only a reading in order knows.
    {"sheet", BeginSheet, AppendSheetBlock, true},  // a board map of every channel, for paper
};

}  // namespace

const PlanWriter* FindPlanWriter(std::string_view name) {
    for (const PlanWriter& writer : kWriters)
        if (writer.name == name) return &writer;
    return nullptr;
}

std::string PlanWriterNames(std::string_view last_separator) {
    std::string names;
    for (std::size_t i = 0; i < std::size(kWriters); ++i) {
        if (i > 0) names += i + 1 == std::size(kWriters) ? last_separator : std::string_view(", ");
        names += kWriters[i].name;
    }
    return names;
}

std::string BoardMap(int group, LinkMask cut, std::string_view indent) {
    const ModelCatalogue& catalogue = LoadCatalogue();
    std::string labels(indent), marks(indent);
    for (int position = 1; position <= kLinkPositions; ++position) {
        const std::string_view label = PositionLabel(group, position);
        labels += label;
        labels.append(3 - label.size(), ' ');
        const char mark = catalogue.LinkWeights(group, position) == 0 ? '-'
                          : (cut & (1u << (position - 1)))          ? 'X'
                                                                    : '.';
        marks += mark;
        marks += "  ";
    }
    while (!labels.empty() && labels.back() == ' ') labels.pop_back();
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    return labels + "\n" + marks + "\n";
}

namespace {

// Plans name a few models over and over, each written one way: the names
// seen, byte for byte, with the slot each names.
class ModelCache {
public:
    int Find(std::string_view name) {
        for (std::size_t i = 0; i < used_; ++i)
            if (names_[i] == name) return slots_[i];
        const int slot = FindModel(name);
        if (used_ < names_.size() && name.size() <= kLongestKept) {
            names_[used_] = std::string(name);
            slots_[used_++] = slot;
        }
        return slot;
    }

private:
    static constexpr std::size_t kLongestKept = 32;
    std::array<std::string, 16> names_;
    std::array<int, 16> slots_{};
    std::size_t used_ = 0;
};

// A check's own work on a row: the recorded links of each side, and the
// frequencies a row leaves empty filled in from them.
class RowCheck {
public:
    RowCheck(const PlanColumns& columns) : columns_(columns) {}

    // Before the channel is judged: fills tx or rx in from their links.
    void Fill(const CsvRecord& row, int slot, std::string_view& tx, std::string_view& rx) {
        filled_tx_.clear();
        filled_rx_.clear();
        if (slot == 0) return;
        const int group = ModelCatalogue::GroupOfSlot(slot);
        FillSide(Recorded(row, columns_.recorded_tx), group, 0, tx, filled_tx_);
        FillSide(Recorded(row, columns_.recorded_rx), group, LoadCatalogue().IfOffset(group), rx, filled_rx_);
    }

    // After: the verdict, "match" or what differs.
    void Judge(const CsvRecord& row, const ChannelResult& r, bool accepted) {
        verdict_.clear();
        if (r.group == 0) return;
        bool compared = false;
        JudgeSide("tx", Recorded(row, columns_.recorded_tx), !filled_tx_.empty(), r.group, 0, accepted ? r.tx : 0,
                  r.tx_links, compared);
        JudgeSide("rx", Recorded(row, columns_.recorded_rx), !filled_rx_.empty(), r.group,
                  LoadCatalogue().IfOffset(r.group), accepted ? r.rx : 0, r.rx_links, compared);
        if (verdict_.empty()) verdict_ = compared ? "match" : "no links recorded";
    }

    std::string_view verdict() const { return verdict_; }
    std::string_view filled_tx() const { return filled_tx_; }
    std::string_view filled_rx() const { return filled_rx_; }

private:
    static std::string_view Recorded(const CsvRecord& row, std::size_t column) {
        return column < row.count && row.fields[column].clean ? row.Field(column) : std::string_view();
    }

    static void FillSide(std::string_view links, int group, FreqCount offset, std::string_view& freq,
                         std::string& filled) {
        if (!freq.empty() || links.empty()) return;
        const LinksRead read = ParseLinkLabels(group, links);
        if (!read.error.empty()) return;
        filled = FormatFreqExact(LinksFrequency(group, read.cut) - offset);
        freq = filled;
    }

    void Add(std::string_view part) {
        if (!verdict_.empty()) verdict_ += "; ";
        verdict_ += part;
    }

    void JudgeSide(std::string_view side, std::string_view links, bool filled, int group, FreqCount offset,
                   FreqCount freq, LinkMask expected, bool& compared) {
        if (filled) {
            Add(std::string(side) + " filled in from the links");
            return;
        }
        if (links.empty()) {
            if (freq != 0) Add("no " + std::string(side) + " links recorded");
            return;
        }
        const LinksRead read = ParseLinkLabels(group, links);
        if (!read.error.empty()) {
            Add(std::string(side) + " links: " + read.error);
            return;
        }
        compared = true;
        if (freq != 0 && read.cut == expected) return;
        Add(std::string(side) + " links set " + FormatFreqExact(LinksFrequency(group, read.cut) - offset) + " MHz");
    }

    const PlanColumns& columns_;
    std::string filled_tx_, filled_rx_, verdict_;
};

// What a run over the plan's rows needs to know, the same for every part.
struct PlanContext {
    std::string_view name;
    const CsvRecord& header;
    const PlanColumns& columns;
    const PlanWriter& writer;
    PlanMode mode;
};

// The rows of one reader turned into output, one at a time.
class RowRunner {
public:
    explicit RowRunner(const PlanContext& context) : c_(context), check_(context.columns) {}

    // Every record the reader has, appended to out. flush (when set) takes
    // out once it is large and says whether the output went; warn takes the
    // diagnostic of each row that could not be read whole.
    bool Run(CsvReader& reader, std::string& out, const std::function<bool(std::string&)>& flush,
             const std::function<void(std::string)>& warn) {
        while (reader.Next(row_)) {
            Row(out, warn);
            if (flush && out.size() >= kFlushBytes && !flush(out)) return false;
        }
        return true;
    }

    bool refused() const { return refused_; }
    long last_line() const { return last_line_; }

private:
    void Row(std::string& out, const std::function<void(std::string)>& warn) {
        const bool check = c_.mode == PlanMode::kCheck;
        ++channel_;
        last_line_ = row_.line;
        ChannelResult result;
        std::string_view status = ReadingProblem(row_, c_.header);
        warnings_.tx.clear();
        warnings_.rx.clear();
        PlanRow line{channel_, c_.header, c_.columns, row_, result, status};
        if (status.empty()) {
            std::string_view tx = row_.Field(c_.columns.tx), rx = row_.Field(c_.columns.rx);
            const int slot = models_.Find(row_.Field(c_.columns.model));
            if (check) check_.Fill(row_, slot, tx, rx);
            result = EvaluateChannel(slot, tx, rx);
            status = result.status.empty() ? kAccepted : result.status;
            if (result.status.empty()) warnings_ = RasterWarnings(result);
            if (check) {
                check_.Judge(row_, result, result.status.empty());
                line.check = check_.verdict();
                line.filled_tx = check_.filled_tx();
                line.filled_rx = check_.filled_rx();
            }
        } else if (warn) {
            warn(Diagnostic(c_.name, row_, c_.header, status));
        }
        // A check that finds a board unlike its record fails as a refusal does.
        refused_ = refused_ || status != kAccepted || (check && line.check != "match");
        line.status = status;
        line.tx_warning = warnings_.tx;
        line.rx_warning = warnings_.rx;
        c_.writer.row(out, line);
    }

    const PlanContext& c_;
    RowCheck check_;
    ModelCache models_;
    CsvRecord row_;
    ChannelWarnings warnings_;
    long channel_ = 0;
    long last_line_ = 0;
    bool refused_ = false;
};

// Large plans are cut into parts of whole lines and the parts worked out
// at once, on every core; their output goes out in the input's order.
constexpr std::size_t kPartBytes = 128 * 1024;

struct PartResult {
    std::string out;
    std::vector<std::string> diagnostics;
    bool refused = false;
    long last_line = 0;
};

// Bytes already read, then (when given) the source they came from.
ByteSource BytesThen(std::string_view bytes, ByteSource rest = {}) {
    return [bytes, rest = std::move(rest), at = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
        if (at < bytes.size()) {
            const std::size_t n = std::min(size, bytes.size() - at);
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            return static_cast<long>(n);
        }
        return rest ? rest(buffer, size) : 0;
    };
}

// The rows of a reader in order, into the output as they come: whether the
// output took them all.
bool RunInOrder(RowRunner& runner, CsvReader& reader, const PlanOutput& output, std::string out) {
    const auto flush = [&output](std::string& text) {
        const bool written = output.write(text);
        text.clear();
        return written;
    };
    const auto warn = [&output](std::string text) {
        if (output.warn) output.warn(text);
    };
    return runner.Run(reader, out, flush, warn) && output.write(out);
}

PartResult RunPart(const PlanContext& context, std::string bytes, long first_line) {
    CsvReader reader(BytesThen(bytes), first_line);
    PartResult part;
    RowRunner runner(context);
    part.out.reserve(bytes.size() * 3);  // a plan's output is about three times its input
    runner.Run(reader, part.out, {}, [&part](std::string line) { part.diagnostics.push_back(std::move(line)); });
    part.refused = runner.refused();
    part.last_line = runner.last_line();
    return part;
}

// Whether a part can be read on its own: no quotes, whose fields may hold
// line ends, and no CR but as the first half of a CRLF.
bool StandsAlone(std::string_view part) {
    if (part.find('"') != std::string_view::npos) return false;
    for (std::size_t cr = part.find('\r'); cr != std::string_view::npos; cr = part.find('\r', cr + 1))
        if (cr + 1 >= part.size() || part[cr + 1] != '\n') return false;
    return true;
}

class PartsRun {
public:
    PartsRun(const PlanContext& context, const PlanOutput& output, ByteSource& source, std::string head)
        : c_(context), output_(output), source_(source), head_(std::move(head)), last_line_(context.header.line) {
        // Enough parts in flight to keep the cores busy while the oldest is
        // written; few enough that memory stays a few megabytes.
        most_in_flight_ = std::min(UsableCores(), 8u) + 2;
    }

    // Runs the rest of the plan after the reader's header; the exit code,
    // or -1 when the output failed.
    int Run(CsvReader& header_reader, std::string& error) {
        std::string pending(header_reader.Unread());
        long line = header_reader.line();
        bool ended = header_reader.ended(), failed = header_reader.failed();
        int failure = header_reader.failure();
        if (header_reader.after_cr()) {
            if (pending.empty() && !ended) ReadMore(pending, ended, failed, failure);
            if (!pending.empty() && pending.front() == '\n') pending.erase(0, 1);
        }
        bool alone = true;
        while (alone) {
            while (!ended && pending.size() < kPartBytes) ReadMore(pending, ended, failed, failure);
            if (pending.empty()) break;
            std::size_t cut = pending.size();
            if (!ended) {
                const std::size_t newline = pending.rfind('\n');
                if (newline == std::string::npos) {
                    // A line longer than a part: the reader, with its limit, takes it.
                    alone = false;
                    break;
                }
                cut = newline + 1;
            }
            const std::string_view part(pending.data(), cut);
            if (!StandsAlone(part)) {
                alone = false;
                break;
            }
            const long lines = static_cast<long>(std::count(part.begin(), part.end(), '\n'));
            // The last part with none before it (a small plan) needs no thread of its own.
            const auto launch = ended && in_flight_.empty() ? std::launch::deferred : std::launch::async;
            try {
                in_flight_.push_back(std::async(launch, RunPart, std::cref(c_), std::string(part), line));
            } catch (const std::system_error&) {
                alone = false;  // no thread to be had (a process limit): the rest in order, here
                break;
            }
            line += lines;
            pending.erase(0, cut);
            if (in_flight_.size() >= most_in_flight_ && !WriteOldest()) return Abandon();
        }
        while (!in_flight_.empty())
            if (!WriteOldest()) return Abandon();
        if (!alone && !RunTheRestInOrder(pending, line, ended)) return -1;
        if (!alone && reader_failed_) {
            failed = true;
            failure = reader_failure_;
        }
        if (!head_.empty() && !output_.write(head_)) return -1;
        if (failed) {
            error = Where(c_.name, last_line_) + ": reading failed: " + std::strerror(failure);
            return 2;
        }
        return refused_ ? 1 : 0;
    }

private:
    void ReadMore(std::string& pending, bool& ended, bool& failed, int& failure) {
        const std::size_t at = pending.size();
        pending.resize(at + kPartBytes);
        long n;
        do n = source_(pending.data() + at, kPartBytes);
        while (n < 0 && errno == EINTR);
        pending.resize(at + static_cast<std::size_t>(std::max(n, 0L)));
        if (n <= 0) {
            ended = true;
            failed = n < 0;
            if (failed) failure = errno;
        }
    }

    bool WriteOldest() {
        PartResult part = in_flight_.front().get();
        in_flight_.pop_front();
        if (output_.warn)
            for (const std::string& line : part.diagnostics) output_.warn(line);
        refused_ = refused_ || part.refused;
        if (part.last_line != 0) last_line_ = part.last_line;
        if (!head_.empty()) {
            part.out.insert(0, head_);
            head_.clear();
        }
        return part.out.empty() || output_.write(part.out);
    }

    int Abandon() {
        for (auto& part : in_flight_) part.wait();
        return -1;
    }

    // Past a part that cannot stand alone, one reader takes the rest in
    // order: what was read already, then the source.
    bool RunTheRestInOrder(const std::string& pending, long line, bool ended) {
        CsvReader reader(BytesThen(pending, ended ? ByteSource() : ByteSource(std::ref(source_))), line);
        RowRunner runner(c_);
        if (!RunInOrder(runner, reader, output_, std::exchange(head_, {}))) return false;
        refused_ = refused_ || runner.refused();
        if (runner.last_line() != 0) last_line_ = runner.last_line();
        reader_failed_ = reader.failed();
        reader_failure_ = reader.failure();
        return true;
    }

    const PlanContext& c_;
    const PlanOutput& output_;
    ByteSource& source_;
    std::string head_;  // the header's output, written with the first part
    std::deque<std::future<PartResult>> in_flight_;
    std::size_t most_in_flight_ = 2;
    bool refused_ = false;
    long last_line_ = 0;
    bool reader_failed_ = false;
    int reader_failure_ = 0;
};

}  // namespace

int RunPlan(ByteSource source, std::string_view name, const PlanWriter& writer, const PlanOutput& output,
            std::string& error, PlanMode mode, PlanReading reading) {
    CsvReader reader([&source](char* buffer, std::size_t size) { return source(buffer, size); });
    CsvRecord header;
    if (!reader.Next(header)) {
        error = "varo: " + std::string(name) +
                (reader.failed() ? ": cannot be read: " + std::string(std::strerror(reader.failure()))
                                 : ": no header row (a plan needs model, tx and rx columns)");
        return 2;
    }
    if (const std::string_view problem = ReadingProblem(header, header); !problem.empty()) {
        error = Where(name, header.line) + (problem == kInvalidText ? ": the header is not readable text"
                                            : problem == kLineTooLong ? ": the header is too long " + OverTheLimit()
                                                                      : ": the header has an unterminated quote");
        return 2;
    }
    // The reader reuses its buffer; the header must outlive it.
    header.KeepOwnCopy();
    const std::optional<PlanColumns> cols = FindColumns(header, name, mode, error);
    if (!cols) return 2;
    const PlanContext context{name, header, *cols, writer, mode};

    std::string head;
    writer.begin(head, header, *cols);
    if (!writer.in_order && reading == PlanReading::kInParts && UsableCores() > 1) {
        PartsRun parts(context, output, source, std::move(head));
        const int code = parts.Run(reader, error);
        return code < 0 ? kPlanOutputFailed : code;
    }
    RowRunner runner(context);
    if (!RunInOrder(runner, reader, output, std::move(head))) return kPlanOutputFailed;
    if (reader.failed()) {
        error = Where(name, runner.last_line() != 0 ? runner.last_line() : header.line) +
                ": reading failed: " + std::strerror(reader.failure());
        return 2;
    }
    return runner.refused() ? 1 : 0;
}

}  // namespace varo
