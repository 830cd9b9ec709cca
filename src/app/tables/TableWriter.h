#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vorn {

// Writes one table's file off the changing thread. A change marks the table
// and wakes the writer thread, which then writes the state current at that
// moment; changes that come while it writes are written once more, together.
// So writes of one table never overlap and the file ends with the latest
// state. The thread starts with the first change; stop() writes what is
// pending and joins it, and a later change starts a new one.
//
// The write function takes the table's own lock itself. Never call flush()
// or stop() while holding that lock: the pending write waits for it.
class TableWriter {
public:
    using Write = std::function<void()>;

    explicit TableWriter(Write write);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    void markChanged();
    // Returns once every change marked before the call is written.
    void flush();
    // flush(), then ends and joins the thread.
    void stop();

    // How many writes ran, for tests and benchmarks.
    std::int64_t writes() const;

private:
    void run();

    Write write_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::uint64_t marked_ = 0;   // changes marked so far
    std::uint64_t written_ = 0;  // changes covered by a finished write
    std::int64_t writes_ = 0;
    bool stopping_ = false;
    bool running_ = false;  // the thread is in its loop
    std::thread thread_;
};

}  // namespace vorn
