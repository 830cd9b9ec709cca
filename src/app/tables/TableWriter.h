#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vorn {

// Writes one table's file off the changing thread. A change marks the table
// and queues it for the writing worker, which then writes the state current
// at that moment; changes that come while it writes are written once more,
// together. So writes of one table never overlap and the file ends with the
// latest state.
//
// Every table writer of the process shares one worker thread, started with
// the first change and kept for the process (a program with its five local
// tables has one writing thread, not five; a test that rebuilds tables
// thousands of times starts no thread per rebuild). At the process's end the
// worker writes what is still queued and is joined; a change after that is
// written on the changing thread.
//
// The write function takes its table's own lock itself. Never call flush()
// or stop() while holding any table's lock: the worker may be waiting for
// it, with this table's write queued behind.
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
    // flush(), and the worker holds nothing of this writer any more; a later
    // change queues it again.
    void stop();

    // How many writes ran, for tests and benchmarks.
    std::int64_t writes() const;

private:
    class Worker;
    // One write of what is marked, on the worker (or inline once it has ended).
    void writeMarked();

    Write write_;
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::uint64_t marked_ = 0;   // changes marked so far
    std::uint64_t written_ = 0;  // changes covered by a finished write
    std::int64_t writes_ = 0;
    bool queued_ = false;  // on the worker's queue or being written
};

}  // namespace vorn
