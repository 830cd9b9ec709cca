/*
 * Keeps timers in a vector sorted by due time and runs them one after another on a single worker
 * thread. schedule() inserts an entry and wakes the worker, which either sleeps on wake_ when
 * there is nothing to do or waits in the sleeper until the first entry is due. mutex_ guards the
 * shared state and is released while a task runs or the sleeper waits, so a task may schedule
 * further timers.
 */
#include "platform/run/OneShotTimers.h"

#include <algorithm>

namespace vorn {

OneShotTimers::OneShotTimers(std::shared_ptr<Clock> clock, std::shared_ptr<Sleeper> sleeper,
                             std::function<void(std::exception_ptr)> onError)
    : clock_(std::move(clock)), sleeper_(std::move(sleeper)), onError_(std::move(onError)) {}

OneShotTimers::~OneShotTimers() { stop(); }

std::shared_ptr<OneShotTimers::Handle> OneShotTimers::schedule(std::int64_t delayMillis, std::function<void()> task) {
    auto handle = std::make_shared<Handle>();
    // A negative delay counts as zero: due now, behind entries already due at the same
    // millisecond.
    const std::int64_t due = clock_->nowMillis() + std::max<std::int64_t>(delayMillis, 0);
    std::lock_guard lock(mutex_);
    Entry entry{due, nextOrder_++, handle, std::move(task)};
    // upper_bound finds the place after equal due times: with entries due at 10, 20 and 20, a new
    // 20 goes to the end.
    auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                               [](const Entry& a, const Entry& b) { return a.due < b.due; });
    entries_.insert(at, std::move(entry));
    if (!worker_.joinable()) {
        stopping_ = false;
        worker_ = std::thread([this] { loop(); });
    }
    if (waiting_) {
        waiting_->raise();  // the new timer may be due earlier
    }
    wake_.notify_all();
    return handle;
}

void OneShotTimers::stop() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        entries_.clear();
        if (waiting_) {
            waiting_->raise();
        }
        // The loop needs the mutex to see stopping_ and leave, so the thread is joined only after
        // the lock is released.
        worker = std::move(worker_);
    }
    wake_.notify_all();
    if (worker.joinable()) {
        worker.join();
    }
}

std::size_t OneShotTimers::pending() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void OneShotTimers::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (entries_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !entries_.empty(); });
            continue;
        }
        // A cancelled entry is dropped only when it reaches the front; until then pending() still
        // counts it.
        if (entries_.front().handle->isCancelled()) {
            entries_.erase(entries_.begin());
            continue;
        }
        const std::int64_t now = clock_->nowMillis();
        if (entries_.front().due <= now) {
            Entry entry = std::move(entries_.front());
            entries_.erase(entries_.begin());
            lock.unlock();
            try {
                entry.task();
            } catch (...) {
                if (onError_) {
                    onError_(std::current_exception());
                }
            }
            lock.lock();
            continue;
        }
        // A fresh interrupt for each wait, published before the lock is released: a raise that
        // comes before the sleep begins stays raised and ends it at once.
        auto interrupt = std::make_shared<SleepInterrupt>();
        waiting_ = interrupt;
        const std::int64_t wait = entries_.front().due - now;
        lock.unlock();
        sleeper_->sleepInterruptibly(wait, *interrupt);
        lock.lock();
        waiting_.reset();
    }
}

}  // namespace vorn
