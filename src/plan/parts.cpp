#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "plan/runs.h"

namespace varo {
namespace {

// A record that keeps a part from being cut for longer than this is read
// in order, where the reader's limit takes it.
constexpr std::size_t kMostPartBytes = 4 * kPartBytes;

// Bytes already read, as a source.
ByteSource FromBytes(std::shared_ptr<const std::string> bytes) {
    return [bytes = std::move(bytes), at = std::size_t{0}](char* buffer, std::size_t size) mutable -> long {
        const std::size_t n = std::min(size, bytes->size() - at);
        std::memcpy(buffer, bytes->data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
}

struct Part {
    std::shared_ptr<const std::string> bytes;
    long first_line = 0;
    // Filled in by the worker that takes it.
    std::string out;
    std::vector<std::string> diagnostics;
    bool refused = false;
    long last_line = 0;
    bool out_of_memory = false;
    bool done = false;
};

void WorkOut(const PlanContext& context, RowWriter row, Part& part) {
    try {
        CsvReader reader(FromBytes(part.bytes), part.first_line, context.style.separator);
        RowMaker maker(context, [&part](std::string line) { part.diagnostics.push_back(std::move(line)); });
        part.out.reserve(part.bytes->size() * 8);  // a plan's output is up to seven times its input
        CsvRecord record;
        while (reader.Next(record)) row(part.out, maker.Row(record, 0));
        part.refused = maker.refused();
        part.last_line = maker.last_line();
    } catch (const std::bad_alloc&) {
        part.out = {};
        part.diagnostics = {};
        part.out_of_memory = true;
    }
}

// One feeder cuts parts from the intake, the workers work them out, and
// the calling thread writes them in order: reading, working and writing
// go on at once, so a slow output holds up none of the others until the
// parts in flight reach their bound.
class PartsRun {
public:
    PartsRun(const PlanContext& context, RowWriter row, const PlanOutput& output, PlanIntake& intake,
             unsigned workers)
        : c_(context), row_(row), output_(output), intake_(intake), workers_(workers),
          most_in_flight_(workers + 2) {}

    RowsRun Run(const PlanWriter& writer) {
        if (Start()) WriteInOrder();
        Stop();
        if (run_.output_failed) return run_;
        // What parts could not take is read in order: the parts not
        // written, then the rest of the intake.
        if (!leftover_.empty()) PutBack();
        if (!fed_to_end_ || !leftover_.empty()) RunTheRest(writer);
        return run_;
    }

private:
    // False when no thread could be had (a process limit) to work on parts.
    bool Start() {
        try {
            feeder_ = std::thread(&PartsRun::Feed, this);
        } catch (const std::system_error&) {
            return false;
        }
        for (unsigned i = 0; i < workers_; ++i) {
            try {
                pool_.emplace_back(&PartsRun::Work, this);
            } catch (const std::system_error&) {
                break;  // the workers that started take every part
            }
        }
        return !pool_.empty();
    }

    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        room_.notify_all();
        if (feeder_.joinable()) feeder_.join();
        for (std::thread& t : pool_) t.join();
        pool_.clear();
        // Parts left behind by a stop, none written, are read in order: those
        // queued, then the one the feeder had cut.
        for (const auto& part : in_flight_) leftover_.push_back(part->bytes);
        if (!in_flight_.empty()) leftover_first_line_ = in_flight_.front()->first_line;
        if (unqueued_) {
            if (leftover_.empty()) leftover_first_line_ = unqueued_->first_line;
            leftover_.push_back(unqueued_->bytes);
        }
        in_flight_.clear();
    }

    void Feed() {
        try {
            while (FeedOne()) {
            }
        } catch (const std::bad_alloc&) {
            // The rest is read in order, where memory stays small.
        }
        {
            const std::lock_guard lock(mutex_);
            feeding_ = false;
        }
        part_done_.notify_one();
    }

    // Cuts one part and queues it; false when feeding ends.
    bool FeedOne() {
        std::size_t cut = 0;
        for (std::size_t want = kPartBytes; cut == 0; want += kPartBytes) {
            intake_.ReadUntil(want);
            const std::string_view pending = intake_.pending();
            if (intake_.ended() && intake_.failure() == 0) {
                if (pending.empty()) {
                    fed_to_end_ = true;
                    return false;
                }
                cut = pending.size();  // the last part: all that is left
            } else {
                cut = LastRecordEnd(pending.substr(0, std::min(pending.size(), want)), c_.style.separator);
                // A failed input's last record is cut off: the in-order reader says so.
                if (cut == 0 && (intake_.ended() || want >= kMostPartBytes)) return false;
            }
        }
        auto part = std::make_shared<Part>();
        const std::string_view bytes = intake_.pending().substr(0, cut);
        part->bytes = std::make_shared<const std::string>(bytes);
        part->first_line = intake_.line();
        intake_.Consume(cut, CountLines(bytes));
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return in_flight_.size() < most_in_flight_ || stopping_; });
        if (stopping_) {
            unqueued_ = std::move(part);  // already taken from the intake
            return false;
        }
        in_flight_.push_back(std::move(part));
        lock.unlock();
        work_ready_.notify_one();
        return true;
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_ready_.wait(lock, [this] { return stopping_ || next_ < in_flight_.size(); });
            if (stopping_) return;
            const std::shared_ptr<Part> part = in_flight_[next_++];
            lock.unlock();
            WorkOut(c_, row_, *part);
            lock.lock();
            part->done = true;
            part_done_.notify_one();  // the writer: the only one who waits for it
        }
    }

    void WriteInOrder() {
        std::unique_lock lock(mutex_);
        for (;;) {
            part_done_.wait(lock, [this] {
                return (!in_flight_.empty() && in_flight_.front()->done) || (in_flight_.empty() && !feeding_);
            });
            if (in_flight_.empty()) return;
            std::shared_ptr<Part> part = in_flight_.front();
            if (part->out_of_memory) return;  // this part and all after it: read in order
            in_flight_.pop_front();
            --next_;
            lock.unlock();
            room_.notify_one();
            if (!Write(*part)) return;
            lock.lock();
        }
    }

    bool Write(const Part& part) {
        if (output_.warn)
            for (const std::string& line : part.diagnostics) output_.warn(line);
        run_.refused = run_.refused || part.refused;
        if (part.last_line != 0) run_.last_line = part.last_line;
        if (!part.out.empty() && !output_.write(part.out)) run_.output_failed = true;
        return !run_.output_failed;
    }

    void PutBack() {
        std::string bytes;
        for (const auto& part : leftover_) bytes += *part;
        intake_.GiveBack(bytes, leftover_first_line_);
    }

    void RunTheRest(const PlanWriter& writer) {
        const RowsRun rest = RunInOrder(c_, writer, output_, intake_);
        run_.output_failed = rest.output_failed;
        run_.refused = run_.refused || rest.refused;
        if (rest.last_line != 0) run_.last_line = rest.last_line;
        run_.input_failure = rest.input_failure;
    }

    const PlanContext& c_;
    RowWriter row_;
    const PlanOutput& output_;
    PlanIntake& intake_;
    unsigned workers_;
    std::size_t most_in_flight_;

    std::mutex mutex_;
    // Each waiter its own: workers for a part to take, the writer for the
    // oldest part to be done, the feeder for room for another.
    std::condition_variable work_ready_, part_done_, room_;
    // Guarded by mutex_: the parts cut and not yet written, in input order;
    // those before next_ are taken by a worker.
    std::deque<std::shared_ptr<Part>> in_flight_;
    std::size_t next_ = 0;
    bool feeding_ = true;
    bool stopping_ = false;
    // The feeder's alone until it is joined.
    bool fed_to_end_ = false;
    std::shared_ptr<Part> unqueued_;
    // The main thread's, once the others are joined.
    std::vector<std::shared_ptr<const std::string>> leftover_;
    long leftover_first_line_ = 0;

    std::thread feeder_;
    std::vector<std::thread> pool_;
    RowsRun run_;
};

}  // namespace

RowsRun RunInParts(const PlanContext& context, RowWriter row, const PlanWriter& writer, const PlanOutput& output,
                   PlanIntake& intake, unsigned workers) {
    try {
        PartsRun run(context, row, output, intake, workers);
        return run.Run(writer);
    } catch (const std::system_error&) {
        return RunInOrder(context, writer, output, intake);
    }
}

}  // namespace varo
