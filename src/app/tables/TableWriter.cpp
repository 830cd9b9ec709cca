#include "app/tables/TableWriter.h"

#include <deque>
#include <exception>
#include <thread>

#include "foundation/log/Log.h"

namespace vorn {

// The one writing thread of the process: a queue of writers with a pending
// change, each on it at most once.
class TableWriter::Worker {
public:
    static Worker& instance() {
        static Worker worker;
        return worker;
    }

    // False once the worker has ended: the caller writes inline.
    bool queue(TableWriter* writer) {
        std::lock_guard lock(mutex_);
        if (ended_) {
            return false;
        }
        queue_.push_back(writer);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { run(); });
        }
        wake_.notify_one();
        return true;
    }

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
            wake_.notify_one();
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    Worker() = default;

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !queue_.empty() || ending_; });
            if (queue_.empty()) {
                ended_ = true;  // ending with nothing queued
                return;
            }
            TableWriter* writer = queue_.front();
            queue_.pop_front();
            lock.unlock();
            writer->writeMarked();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<TableWriter*> queue_;
    bool ending_ = false;
    bool ended_ = false;
    std::thread thread_;
};

TableWriter::TableWriter(Write write) : write_(std::move(write)) {}

TableWriter::~TableWriter() { stop(); }

void TableWriter::markChanged() {
    {
        std::lock_guard lock(mutex_);
        ++marked_;
        if (queued_) {
            return;  // the queued write takes this change too
        }
        queued_ = true;
        if (Worker::instance().queue(this)) {
            return;
        }
    }
    writeMarked();
}

void TableWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = marked_;
    idle_.wait(lock, [&] { return written_ >= target; });
}

void TableWriter::stop() {
    std::unique_lock lock(mutex_);
    // Nothing is queued once everything marked is written.
    idle_.wait(lock, [&] { return !queued_; });
}

std::int64_t TableWriter::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void TableWriter::writeMarked() {
    std::unique_lock lock(mutex_);
    for (;;) {
        const std::uint64_t covered = marked_;
        lock.unlock();
        try {
            write_();
        } catch (const std::exception& error) {
            Log::e("TableWriter", "table write failed", error);
        }
        lock.lock();
        written_ = covered;
        ++writes_;
        if (marked_ == written_) {
            queued_ = false;
            idle_.notify_all();
            return;
        }
        // Changed while it wrote: once more, together.
        idle_.notify_all();
    }
}

}  // namespace vorn
