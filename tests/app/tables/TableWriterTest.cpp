#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/tables/TableWriter.h"

namespace vorn {
namespace {

// A table stand-in whose write can be held at its start, so a test decides
// what happens while a write is under way.
class HeldTable {
public:
    void set(int v) {
        std::lock_guard lock(mutex_);
        value_ = v;
    }
    // The write: takes the value current now, then waits while held.
    void write() {
        std::unique_lock lock(mutex_);
        const int snapshot = value_;
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        if (fail_) {
            throw std::runtime_error("disc full");
        }
        written_.push_back(snapshot);
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    void waitForStarts(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_ >= n; });
    }
    void failWrites(bool fail) {
        std::lock_guard lock(mutex_);
        fail_ = fail;
    }
    std::vector<int> written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
    int started_ = 0;
    bool held_ = false;
    bool fail_ = false;
    std::vector<int> written_;
};

TEST(TableWriterTest, ChangesDuringAWriteAreWrittenOnceTogether) {
    HeldTable table;
    TableWriter writer([&] { table.write(); });
    table.hold();
    table.set(1);
    writer.markChanged();
    table.waitForStarts(1);  // the first write is under way and held
    for (int v = 2; v <= 4; ++v) {
        table.set(v);
        writer.markChanged();
    }
    table.release();
    writer.flush();
    EXPECT_EQ(table.written(), (std::vector<int>{1, 4}));
    EXPECT_EQ(writer.writes(), 2);
}

TEST(TableWriterTest, NothingChangedNothingWritten) {
    HeldTable table;
    {
        TableWriter writer([&] { table.write(); });
        writer.flush();
        writer.stop();
        EXPECT_EQ(writer.writes(), 0);
    }
    EXPECT_TRUE(table.written().empty());
}

TEST(TableWriterTest, StopWritesWhatIsPendingAndALaterChangeStartsAgain) {
    HeldTable table;
    TableWriter writer([&] { table.write(); });
    table.set(1);
    writer.markChanged();
    writer.stop();
    EXPECT_EQ(table.written(), (std::vector<int>{1}));
    table.set(2);
    writer.markChanged();
    writer.stop();
    EXPECT_EQ(table.written(), (std::vector<int>{1, 2}));
}

TEST(TableWriterTest, DestroyingWritesWhatIsPending) {
    HeldTable table;
    table.hold();
    {
        TableWriter writer([&] { table.write(); });
        table.set(7);
        writer.markChanged();
        table.waitForStarts(1);
        table.set(8);
        writer.markChanged();
        table.release();
    }
    EXPECT_EQ(table.written(), (std::vector<int>{7, 8}));
}

TEST(TableWriterTest, AFailedWriteLeavesTheWriterWorking) {
    HeldTable table;
    TableWriter writer([&] { table.write(); });
    table.failWrites(true);
    writer.markChanged();
    writer.flush();
    table.failWrites(false);
    table.set(5);
    writer.markChanged();
    writer.flush();
    EXPECT_EQ(table.written(), (std::vector<int>{5}));
}

TEST(TableWriterTest, ManyChangingThreads) {
    HeldTable table;
    TableWriter writer([&] { table.write(); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                table.set(t * 100 + i);
                writer.markChanged();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    table.set(-1);
    writer.markChanged();
    writer.flush();
    ASSERT_FALSE(table.written().empty());
    EXPECT_EQ(table.written().back(), -1);
    EXPECT_LE(writer.writes(), 201);
}

// The tables of a program, and of every rebuild of them, write on one
// thread: a process that makes writers by the thousand starts no thread for
// each of them.
TEST(TableWriterTest, EveryWriterWritesOnTheOneSharedWorker) {
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    const auto record = [&] {
        std::lock_guard lock(mutex);
        writers.push_back(std::this_thread::get_id());
    };
    for (int round = 0; round < 3; ++round) {
        TableWriter first(record);
        TableWriter second(record);
        first.markChanged();
        second.markChanged();
        first.stop();
        second.stop();
    }
    ASSERT_EQ(writers.size(), 6U);
    for (const auto& id : writers) {
        EXPECT_EQ(id, writers.front());
    }
    EXPECT_NE(writers.front(), std::this_thread::get_id());
}

}  // namespace
}  // namespace vorn
