#include "app/tables/TableWriter.h"

#include <exception>

#include "foundation/log/Log.h"

namespace vorn {

TableWriter::TableWriter(Write write) : write_(std::move(write)) {}

TableWriter::~TableWriter() { stop(); }

void TableWriter::markChanged() {
    std::lock_guard lock(mutex_);
    ++marked_;
    if (!running_) {
        if (thread_.joinable()) {
            thread_.join();  // it has left its loop and holds nothing
        }
        running_ = true;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void TableWriter::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = marked_;
    idle_.wait(lock, [&] { return written_ >= target; });
}

void TableWriter::stop() {
    std::thread finished;
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
        // The thread leaves its loop only once nothing is pending.
        idle_.wait(lock, [&] { return !running_; });
        finished = std::move(thread_);
    }
    if (finished.joinable()) {
        finished.join();
    }
}

std::int64_t TableWriter::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void TableWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return marked_ > written_ || stopping_; });
        if (marked_ == written_) {
            running_ = false;  // stopping with nothing pending
            idle_.notify_all();
            return;
        }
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
        idle_.notify_all();
    }
}

}  // namespace vorn
