// Plan step 7, runners: the parts runner, a large plan worked out on several threads.
//
// The pipeline. One feeder thread reads the intake and cuts it into parts
// of whole records, about kPartBytes each, found from the quotes and line
// ends alone, so that cutting costs little beside the copy (a quoted plan
// as little as a plain one); it copies a part into a free slot of a fixed
// ring and only then takes its bytes from the intake, and queues it.
// Worker threads take the queued parts in input order and work
// each out into its slot's output, up to kMostPartOutput bytes. The calling
// thread, the writer, waits for the oldest part, writes its diagnostics
// and output, and frees the slot for the feeder. So reading, working and
// writing go on at once.
//
// Memory is made before any thread starts: the ring, (workers + 2) slots
// each with room for a part of kPartBytes and an output of kMostPartOutput,
// and each worker's reader, record and row maker, which keep
// kMostPartFields fields and kMaxLineBytes of text. So a plan's steady
// state allocates nothing, on any core count; only a slot that takes a
// part of longer records grows, to kMostPartBytes at the most. A part
// that needs more than its worker was given (a record of more fields, a
// row that would take the output past its bound: a very wide header over
// short rows) is worked out as far as it fits; the threads then stop and
// free all they hold, and the rest of the plan, from the first record the
// worker left, is read in order, as on one core.
//
// Where a part cannot be had (a record longer than parts may grow, a
// failed input's last record, a thread that cannot start, memory running
// out) the threads stop and the rest is read in order: the queued parts
// not written, then the intake.
#include <algorithm>
#include <cstring>
#include <memory>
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
// The fields a worker keeps of a record: far more than plans have, and few
// enough that every worker's record stays small. A record of more is read
// in order.
constexpr std::size_t kMostPartFields = 1024;
// Room past an output's bound for the guard bytes of the builds that check
// a row's bound, so that they too never grow it.
constexpr std::size_t kOutputGuardRoom = 4096;

// What a slot may hold: a part, its output, and its diagnostics, which
// with the output stay within kMostPartOutput (their list at most as much
// again, as it grows).
constexpr std::size_t kMostSlotBytes = kMostPartBytes + kMostPartOutput + kOutputGuardRoom + kMostPartOutput;
// What a worker may hold: its reader's buffer, a record's fields and their
// text, and the texts a row maker keeps (warnings, a check's verdict, a
// frequency written again), none longer than a record's few times.
constexpr std::size_t kMostWorkerBytes = kPartBytes + kMostPartFields * 64 + kMaxLineBytes + 8 * kMaxLineBytes;

// Texts held elsewhere, as a source: each of a list in turn, then `then`.
// A text's memory goes back once it is read, so reading parts in order
// holds little more than reading the intake does.
class Texts {
public:
    Texts(std::vector<std::string*> texts, ByteSource then) : texts_(std::move(texts)), then_(std::move(then)) {}
    long operator()(char* buffer, std::size_t size) {
        while (next_ < texts_.size() && at_ == texts_[next_]->size()) {
            std::string().swap(*texts_[next_]);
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
};

// One worker's means of working out parts, made before any thread starts
// and kept from part to part.
class alignas(kCacheLineBytes) PartWorker {
public:
    PartWorker(const PlanContext& context, RowWriter row, PartQueue& queue)
        : row_(row), queue_(queue),
          reader_([this](char* buffer, std::size_t size) { return ReadPart(buffer, size); }, 1,
                  context.style.separator),
          maker_(context, [this](std::string line) { Diagnose(std::move(line)); }) {
        reader_.KeepFields(kMostPartFields);
        record_.fields.resize(kMostPartFields);
        record_.storage.reserve(kMaxLineBytes);
    }
    // The reader and the row maker call back into it.
    PartWorker(const PartWorker&) = delete;
    PartWorker& operator=(const PartWorker&) = delete;

    // A worker thread's body: parts taken in order until none is left.
    static void Work(void* worker) {
        PartWorker& self = *static_cast<PartWorker*>(worker);
        while (Part* const part = self.queue_.TakeNext()) {
            self.WorkOut(*part);
            self.queue_.Done(*part);
        }
    }

    // The part's records from the first, worked out into its output until
    // one needs more than the worker has.
    void WorkOut(Part& part) {
        part.out.Clear();
        part.diagnostics.clear();
        part.refused = false;
        part.last_line = 0;
        part.records = 0;
        part.whole = true;
        part.out_of_memory = false;
        part_ = &part;
        unread_ = part.bytes;
        diagnostic_bytes_ = 0;
        reader_.Restart(part.first_line);
        maker_.Restart();
        try {
            while (reader_.Next(record_)) {
                if (!Take(part)) {
                    part.whole = false;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            part.out.Clear();
            part.diagnostics.clear();
            part.out_of_memory = true;
        }
    }

private:
    // The record worked out and written; false, with nothing of it kept,
    // where it has more fields than are kept or its row would take the
    // output past its bound.
    bool Take(Part& part) {
        if (record_.fields_cut) return false;
        const std::size_t diagnostics = part.diagnostics.size(), diagnostic_bytes = diagnostic_bytes_;
        const PlanRow row = maker_.Row(record_, 0);
        const std::size_t before = part.out.size();
        if (!row_(part.out, row) || part.out.size() + diagnostic_bytes_ > kMostPartOutput) {
            part.out.Truncate(before);
            part.diagnostics.resize(diagnostics);
            diagnostic_bytes_ = diagnostic_bytes;
            return false;
        }
        ++part.records;
        part.refused = maker_.refused();
        part.last_line = maker_.last_line();
        return true;
    }

    long ReadPart(char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, unread_.size());
        std::memcpy(buffer, unread_.data(), n);
        unread_.remove_prefix(n);
        return static_cast<long>(n);
    }

    void Diagnose(std::string line) {
        diagnostic_bytes_ += sizeof line + line.size();
        part_->diagnostics.push_back(std::move(line));
    }

    RowWriter row_;
    PartQueue& queue_;
    Part* part_ = nullptr;
    std::string_view unread_;  // of the part's bytes
    std::size_t diagnostic_bytes_ = 0;
    CsvReader reader_;
    CsvRecord record_;
    RowMaker maker_;
};

class PartsRun {
public:
    PartsRun(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
             PlanIntake& intake, unsigned workers)
        : c_(context), writer_(writer), output_(output), intake_(intake),
          queue_(workers + 2, kPartBytes, kMostPartOutput + kOutputGuardRoom), pool_(workers) {
        for (unsigned i = 0; i < workers; ++i) workers_.push_back(std::make_unique<PartWorker>(context, row, queue_));
    }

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
        for (std::size_t i = 0; i < pool_.size(); ++i)
            if (!pool_[i].Start(PartWorker::Work, workers_[i].get())) break;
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

    // Where the next part ends in the intake, and its lines; an end of 0
    // when no part can be cut.
    RecordsEnd NextCut() {
        for (std::size_t want = kPartBytes;; want += kPartBytes) {
            intake_.ReadUntil(want);
            const std::string_view pending = intake_.pending();
            const bool ended_well = intake_.ended() && intake_.failure() == 0;
            if (ended_well && pending.size() <= want) {
                fed_to_end_ = pending.empty();
                return {pending.size(), CountLines(pending)};  // the last part: all that is left
            }
            const RecordsEnd cut = LastRecordEnd(pending.substr(0, std::min(pending.size(), want)), c_.style.separator);
            if (cut.end != 0) return cut;
            // A failed input's last record is cut off: the in-order reader says so.
            if ((intake_.ended() && !ended_well) || want >= kMostPartBytes) return {};
        }
    }

    // Cuts one part and queues it; false when feeding ends.
    bool FeedOne() {
        const RecordsEnd cut = NextCut();
        if (cut.end == 0) return false;
        Part* const part = queue_.Room();
        if (part == nullptr) return false;
        // The part holds its bytes before they leave the intake.
        part->bytes.assign(intake_.pending().substr(0, cut.end));
        part->first_line = intake_.line();
        intake_.Consume(cut.end, cut.lines);
        queue_.Push();
        return true;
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
        if (part.out.size() > 0 && !output_.write(part.out.text())) run_.output_failed = true;
        return !run_.output_failed;
    }

    void ReadTheRest() {
        // Room for the reading: only the bytes of the parts not written stay.
        workers_.clear();
        queue_.FreeAllButQueued();
        const std::size_t unwritten = queue_.queued();
        if (unwritten == 0) {
            Merge(RunInOrder(c_, writer_, output_, intake_));
            return;
        }
        const long first_line = queue_.queued_part(0).first_line;
        std::vector<std::string*> parts;
        for (std::size_t i = 0; i < unwritten; ++i) parts.push_back(&queue_.queued_part(i).bytes);
        CsvReader reader(Texts(std::move(parts), intake_.Rest()), first_line, c_.style.separator);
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
    const PlanWriter& writer_;
    const PlanOutput& output_;
    PlanIntake& intake_;
    PartQueue queue_;
    // The feeder's alone until it is joined.
    bool fed_to_end_ = false;
    // The writer's: records of the oldest queued part already written.
    long written_of_oldest_ = 0;
    RowsRun run_;

    std::vector<std::unique_ptr<PartWorker>> workers_;
    std::vector<RunnerThread> pool_;  // a thread for each worker
    RunnerThread feeder_;
};

}  // namespace

std::size_t MostHeldInParts(unsigned workers) {
    return (workers + 2) * (sizeof(Part) + kMostSlotBytes) + workers * (sizeof(PartWorker) + kMostWorkerBytes);
}

RowsRun RunInParts(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake, unsigned workers) {
    if (!RunnerThread::Available()) return RunInOrder(context, writer, output, intake);
    std::optional<PartsRun> run;
    try {
        run.emplace(context, row, writer, output, intake, workers);
    } catch (const std::bad_alloc&) {
        return RunInOrder(context, writer, output, intake);  // nothing taken from the intake
    }
    return run->Run();
}

}  // namespace varo
