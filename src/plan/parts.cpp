// Plan step 7, runners: the parts runner, a large plan worked out on several threads.
//
// The pipeline. One feeder thread reads the intake and cuts it into parts
// of whole records, about kPartBytes each; it copies a part into a free
// slot of a fixed ring and only then takes its bytes from the intake, and
// queues it. Worker threads take the queued parts in input order and work
// each out into its slot's output, up to kMostPartOutput bytes. The calling
// thread, the writer, waits for the oldest part, writes its diagnostics
// and output, and frees the slot for the feeder. So reading, working and
// writing go on at once, and memory is the ring: (workers + 2) x (part +
// output bound). A part whose output reached its bound (a very wide
// header over short rows) ends the threads: the rest of the plan, from
// the first record the worker left, is read in order, as on one core.
//
// Everything the run needs (the ring, the threads' places) is made before
// any thread starts, so no allocation can fail between a part's bytes
// leaving the intake and its being queued. Where a part cannot be had (a
// record longer than parts may grow, a failed input's last record, a
// thread that cannot start, memory running out, an output past its bound)
// the threads stop and the rest is read in order: the queued parts not
// written, then the intake.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "plan/csv_grammar.h"
#include "plan/part_queue.h"
#include "plan/runs.h"
#include "plan/threads.h"

namespace varo {
namespace {

// A record that keeps a part from being cut for longer than this is read
// in order, where the reader's limit takes it.
constexpr std::size_t kMostPartBytes = 4 * kPartBytes;

// Texts held elsewhere, as a source: each of a list in turn, then `then`.
// With `free_each`, a text's memory goes back once it is read, so reading
// parts in order holds little more than reading the intake does.
class Texts {
public:
    Texts(std::vector<std::string*> texts, ByteSource then, bool free_each)
        : texts_(std::move(texts)), then_(std::move(then)), free_each_(free_each) {}
    long operator()(char* buffer, std::size_t size) {
        while (next_ < texts_.size() && at_ == texts_[next_]->size()) {
            if (free_each_) std::string().swap(*texts_[next_]);
            ++next_;
            at_ = 0;
        }
        if (next_ == texts_.size()) return then_ ? then_(buffer, size) : 0;
        const std::string& text = *texts_[next_];
        const std::size_t n = std::min(size, text.size() - at_);
        std::memcpy(buffer, text.data() + at_, n);
        at_ += n;
        return static_cast<long>(n);
    }

private:
    std::vector<std::string*> texts_;
    std::size_t next_ = 0, at_ = 0;
    ByteSource then_;
    bool free_each_;
};

ByteSource FromBytes(std::string& bytes) { return Texts({&bytes}, {}, false); }

// The part's records from the first, worked out into its output until the
// output reaches its bound.
void WorkOut(const PlanContext& context, RowWriter row, Part& part) {
    part.out.clear();
    part.diagnostics.clear();
    part.refused = false;
    part.last_line = 0;
    part.records = 0;
    part.whole = true;
    part.out_of_memory = false;
    try {
        std::size_t diagnostic_bytes = 0;
        CsvReader reader(FromBytes(part.bytes), part.first_line, context.style.separator);
        RowMaker maker(context, [&part, &diagnostic_bytes](std::string line) {
            diagnostic_bytes += line.size();
            part.diagnostics.push_back(std::move(line));
        });
        // A plan's output is up to seven times its input, but for a wide header.
        part.out.reserve(std::min(part.bytes.size() * 8, kMostPartOutput));
        CsvRecord record;
        while (reader.Next(record)) {
            const std::size_t before = part.out.size();
            row(part.out, maker.Row(record, 0));
            ++part.records;
            // Stopped where a few more rows like this one would take the
            // output past its bound: a row is put together in room made for
            // its longest form, so the bound is seldom outgrown.
            if (part.out.size() + diagnostic_bytes + 4 * (part.out.size() - before) > kMostPartOutput) {
                part.whole = false;
                break;
            }
        }
        part.refused = maker.refused();
        part.last_line = maker.last_line();
    } catch (const std::bad_alloc&) {
        part.out.clear();
        part.diagnostics.clear();
        part.out_of_memory = true;
    }
}

class PartsRun {
public:
    PartsRun(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
             PlanIntake& intake, unsigned workers)
        : c_(context), row_(row), writer_(writer), output_(output), intake_(intake), queue_(workers + 2),
          pool_(workers) {}

    // Every thread stopped and joined, whichever way the run ends.
    ~PartsRun() { Stop(); }

    RowsRun Run() {
        if (Start()) WriteInOrder();
        Stop();
        if (run_.output_failed) return run_;
        // What parts could not take is read in order: the parts not
        // written, then the rest of the intake.
        if (!fed_to_end_ || queue_.queued() > 0) ReadTheRest();
        return run_;
    }

private:
    // False when no thread could be had (a process limit) to work on parts.
    bool Start() {
        for (RunnerThread& thread : pool_)
            if (!thread.Start([](void* run) { static_cast<PartsRun*>(run)->Work(); }, this)) break;
        if (!pool_.front().started()) return false;  // nothing taken from the intake
        return feeder_.Start([](void* run) { static_cast<PartsRun*>(run)->Feed(); }, this);
    }

    void Stop() {
        queue_.Close();
        feeder_.Join();
        for (RunnerThread& thread : pool_) thread.Join();
    }

    void Feed() {
        try {
            while (FeedOne()) {
            }
        } catch (const std::bad_alloc&) {
            // Nothing was taken from the intake: the rest is read in order,
            // where memory stays small.
        }
        queue_.EndFeeding();
    }

    // Where the next part ends in the intake; 0 when no part can be cut.
    std::size_t NextCut() {
        for (std::size_t want = kPartBytes;; want += kPartBytes) {
            intake_.ReadUntil(want);
            const std::string_view pending = intake_.pending();
            if (intake_.ended() && intake_.failure() == 0) {
                fed_to_end_ = pending.empty();
                return pending.size();  // the last part: all that is left
            }
            const std::size_t cut = LastRecordEnd(pending.substr(0, std::min(pending.size(), want)), c_.style.separator);
            if (cut != 0) return cut;
            // A failed input's last record is cut off: the in-order reader says so.
            if (intake_.ended() || want >= kMostPartBytes) return 0;
        }
    }

    // Cuts one part and queues it; false when feeding ends.
    bool FeedOne() {
        const std::size_t cut = NextCut();
        if (cut == 0) return false;
        Part* const part = queue_.Room();
        if (part == nullptr) return false;
        // The part holds its bytes before they leave the intake.
        const std::string_view bytes = intake_.pending().substr(0, cut);
        part->bytes.assign(bytes);
        part->first_line = intake_.line();
        intake_.Consume(cut, CountLines(bytes));
        queue_.Push();
        return true;
    }

    void Work() {
        while (Part* const part = queue_.TakeNext()) {
            WorkOut(c_, row_, *part);
            queue_.Done(*part);
        }
    }

    void WriteInOrder() {
        while (Part* const part = queue_.Oldest()) {
            if (part->out_of_memory) return;  // this part and all after it: read in order
            if (!Write(*part)) return;
            // The rest of this part and all after it are read in order once
            // the threads are stopped and their outputs freed: the memory of
            // one core, where the rest would otherwise be read beside them.
            if (!part->whole) {
                written_of_oldest_ = part->records;
                return;
            }
            queue_.Pop();
        }
    }

    bool Write(const Part& part) {
        if (output_.warn)
            for (const std::string& line : part.diagnostics) output_.warn(line);
        Merge(part.refused, part.last_line);
        if (!part.out.empty() && !output_.write(part.out)) run_.output_failed = true;
        return !run_.output_failed;
    }

    void ReadTheRest() {
        queue_.FreeAllButQueued();  // room for the reading
        const std::size_t unwritten = queue_.queued();
        if (unwritten == 0) {
            Merge(RunInOrder(c_, writer_, output_, intake_));
            return;
        }
        const long first_line = queue_.queued_part(0).first_line;
        std::vector<std::string*> parts;
        for (std::size_t i = 0; i < unwritten; ++i) parts.push_back(&queue_.queued_part(i).bytes);
        CsvReader reader(Texts(std::move(parts), intake_.Rest(), true), first_line, c_.style.separator);
        CsvRecord record;
        for (long i = 0; i < written_of_oldest_; ++i) reader.Next(record);
        Merge(RunInOrder(c_, writer_, output_, reader));
    }

    void Merge(bool refused, long last_line) {
        run_.refused = run_.refused || refused;
        if (last_line != 0) run_.last_line = last_line;
    }

    void Merge(const RowsRun& rest) {
        Merge(rest.refused, rest.last_line);
        run_.output_failed = run_.output_failed || rest.output_failed;
        run_.input_failure = rest.input_failure;
    }

    const PlanContext& c_;
    RowWriter row_;
    const PlanWriter& writer_;
    const PlanOutput& output_;
    PlanIntake& intake_;
    PartQueue queue_;
    // The feeder's alone until it is joined.
    bool fed_to_end_ = false;
    // The writer's: records of the oldest queued part already written.
    long written_of_oldest_ = 0;
    RowsRun run_;

    std::vector<RunnerThread> pool_;
    RunnerThread feeder_;
};

}  // namespace

RowsRun RunInParts(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake, unsigned workers) {
    std::optional<PartsRun> run;
    try {
        run.emplace(context, row, writer, output, intake, workers);
    } catch (const std::bad_alloc&) {
        return RunInOrder(context, writer, output, intake);  // nothing taken from the intake
    }
    return run->Run();
}

}  // namespace varo
