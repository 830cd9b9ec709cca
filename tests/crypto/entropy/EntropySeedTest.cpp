/*
 * Checks the entropy pool byte by byte, together with the queue and thread that feed it and the
 * store that keeps one accumulator. The helpers work out the expected values on their own: a cycle
 * joins two 20-byte accumulators with the values of its sources and hashes that input under the
 * prefixes 1, 2 and 3 into the next global accumulator, the next memory accumulator and an output
 * block. A fixed environment makes this output predictable. One test uses the process-wide pool,
 * so it detaches its listener and shuts the intake down at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "TestHex.h"
#include "crypto/entropy/EntropySeed.h"
#include "crypto/entropy/MessageQueue.h"
#include "crypto/digests/SHA256Impl.h"
#include "crypto/entropy/SharedPreferences.h"
#include "foundation/bytes/Arrays.h"

namespace vorn {
namespace {

Bytes cut(Bytes b) {
    b.resize(20);
    return b;
}

Bytes sha20(const Bytes& data) {
    return cut(SHA256Impl::encode(data));
}

Bytes prefixed(std::uint8_t prefix, const Bytes& input) {
    Bytes data{prefix};
    data.insert(data.end(), input.begin(), input.end());
    return sha20(data);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

EntropySeed::Environment fixed(std::int64_t clock, Bytes system = {}) {
    EntropySeed::Environment e;
    e.clockMillis = [clock] { return clock; };
    // FirstCycle hashes the same 2000, so the two must change together.
    e.freeMemory = [] { return std::int64_t{2000}; };
    e.systemEntropy = [system] { return system; };
    return e;
}

class Recorder : public OnGlobalUpdateSeedNotifyListener {
public:
    std::vector<Bytes> values;
    void notifyUpdate(const Bytes& value) override { values.push_back(value); }
};

class CountingSource : public OnUpdateSeedListener {
public:
    explicit CountingSource(int* calls, Bytes value = {1}) : calls_(calls), value_(std::move(value)) {}
    Bytes onUpdate() override {
        ++*calls_;
        return value_;
    }

private:
    int* calls_;
    Bytes value_;
};

class CountingPreferences : public SharedPreferences {
public:
    int puts = 0;
    // Calls through this override are counted. A test can fill the store with a qualified call to
    // the base method and leave puts at 0.
    void putBytes(const std::string& key, const Bytes& value) override {
        ++puts;
        SharedPreferences::putBytes(key, value);
    }
};

const Bytes ZERO20(20, 0);

// The first cycle of a fresh pool, written out from the derivation rule.
struct FirstCycle {
    Bytes input;
    Bytes global;
    Bytes memory;
    Bytes output;
    explicit FirstCycle(std::int64_t clock, const Bytes& extra = {}, const Bytes& system = {}) {
        // Order matters, since the hash runs over the joined bytes: global accumulator, memory
        // accumulator, clock, free memory, further entries, system entropy. extra must hold values
        // already hashed to 20 bytes, while system goes in raw. Without those two the input is 4 ×
        // 20 = 80 bytes; 32 system bytes make it 112.
        input = cat({ZERO20, ZERO20, sha20(Arrays::longToBytes(clock)), sha20(Arrays::longToBytes(2000)), extra, system});
        global = prefixed(0x01, input);
        memory = prefixed(0x02, input);
        output = prefixed(0x03, input);
    }
};

TEST(EntropySeed, FirstCycleDerivesThreeValuesFromFixedStartAndSourcesInOrder) {
    auto store = std::make_shared<SharedPreferences>();
    EntropySeed pool(store, fixed(1000));
    // Creating the pool on an empty store writes the zero start at once, before a cycle has run.
    EXPECT_EQ(*store->getBytes(EntropySeed::GLOBAL_ACU, std::nullopt), ZERO20);
    pool.updateSeed();
    const FirstCycle expected(1000);
    EXPECT_EQ(pool.waitingBytes(), expected.output);
    EXPECT_EQ(*store->getBytes(EntropySeed::GLOBAL_ACU, std::nullopt), expected.global);
    // The second cycle chains from the new accumulators.
    pool.updateSeed();
    const Bytes secondInput =
        cat({expected.global, expected.memory, sha20(Arrays::longToBytes(1000)), sha20(Arrays::longToBytes(2000))});
    EXPECT_EQ(pool.waitingBytes(), cat({expected.output, prefixed(0x03, secondInput)}));
}

TEST(EntropySeed, OperatingSystemBytesJoinEveryCycle) {
    const Bytes system(32, 0x77);
    int calls = 0;
    EntropySeed::Environment env = fixed(1000);
    env.systemEntropy = [&] {
        ++calls;
        return system;
    };
    EntropySeed pool(std::make_shared<SharedPreferences>(), env);
    pool.updateSeed();
    pool.updateSeed();
    EXPECT_EQ(calls, 2);
    const Bytes waiting = pool.waitingBytes();
    EXPECT_EQ(Bytes(waiting.begin(), waiting.begin() + 20), FirstCycle(1000, {}, system).output);
    // With the real generator, equal clocks and stores still give different output.
    EntropySeed a(std::make_shared<SharedPreferences>(), [] {
        // The system entropy stays real; with clock and memory pinned, nothing else can make the
        // two pools differ.
        EntropySeed::Environment e = EntropySeed::Environment::system();
        e.clockMillis = [] { return std::int64_t{5}; };
        e.freeMemory = [] { return std::int64_t{6}; };
        return e;
    }());
    EntropySeed b(std::make_shared<SharedPreferences>(), [] {
        EntropySeed::Environment e = EntropySeed::Environment::system();
        e.clockMillis = [] { return std::int64_t{5}; };
        e.freeMemory = [] { return std::int64_t{6}; };
        return e;
    }());
    a.updateSeed();
    b.updateSeed();
    EXPECT_NE(a.waitingBytes(), b.waitingBytes());
}

TEST(EntropySeed, StoredAccumulatorIsTakenUpAndNotRewrittenAtCreation) {
    auto store = std::make_shared<CountingPreferences>();
    const Bytes stored(20, 0x42);
    store->SharedPreferences::putBytes(EntropySeed::GLOBAL_ACU, stored);
    EntropySeed pool(store, fixed(1000));
    EXPECT_EQ(store->puts, 0);
    pool.updateSeed();
    EXPECT_EQ(store->puts, 1);
    // Only the global accumulator is taken from the store; the memory one starts from zeros again
    // in a new pool.
    const Bytes input = cat({stored, ZERO20, sha20(Arrays::longToBytes(1000)), sha20(Arrays::longToBytes(2000))});
    EXPECT_EQ(pool.waitingBytes(), prefixed(0x03, input));
}

TEST(EntropySeed, ReadRunsACycleWhenFewerThanTwentyWaitAndSkipsFF) {
    // Find a clock whose first output block starts with 0xFF.
    std::int64_t clock = 0;
    // The second byte must not be 0xFF as well, otherwise the read would skip two bytes and the
    // counts below would be off. About one clock in 256 fits, so the loop ends soon.
    while (FirstCycle(clock).output[0] != 0xFF || FirstCycle(clock).output[1] == 0xFF) {
        ++clock;
    }
    const FirstCycle first(clock);
    EntropySeed pool(std::make_shared<SharedPreferences>(), fixed(clock));
    EXPECT_TRUE(pool.waitingBytes().empty());
    // The pool is empty, so the read runs a cycle (20 waiting) and drops the 0xFF (19). That is
    // fewer than twenty, so a second cycle runs (39), and one byte is delivered (38).
    const std::int32_t b = pool.read();
    // Bytes come back signed: 0x80 reads as -128, and 0xFF would read as -1.
    EXPECT_EQ(b, static_cast<std::int8_t>(first.output[1]));
    // The 0xFF started a second cycle; 18 + 20 bytes wait.
    EXPECT_EQ(pool.waitingBytes().size(), 38U);
    Bytes twenty(20);
    EXPECT_EQ(pool.read(twenty), 20);
    for (std::uint8_t x : twenty) {
        EXPECT_NE(x, 0xFF);
    }
}

TEST(EntropySeed, WaitingBytesAreAViewThatReadsStillDeliver) {
    EntropySeed pool(std::make_shared<SharedPreferences>(), fixed(7));
    EXPECT_TRUE(pool.waitingBytes().empty());
    pool.updateSeed();
    const Bytes waiting = pool.waitingBytes();
    ASSERT_EQ(waiting.size(), 20U);
    EXPECT_EQ(pool.waitingBytes(), waiting);
    // A leading 0xFF would be skipped, and the read would return a later byte.
    if (waiting[0] != 0xFF) {
        EXPECT_EQ(pool.read(), static_cast<std::int8_t>(waiting[0]));
    }
}

TEST(EntropySeed, ConcurrentReadersAndIntakeNeverSeeFF) {
    EntropySeed pool(std::make_shared<SharedPreferences>());
    std::vector<std::thread> readers;
    std::atomic<int> ffSeen{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            Bytes buffer(300);
            pool.read(buffer);
            for (std::uint8_t b : buffer) {
                ffSeen += b == 0xFF ? 1 : 0;
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        pool.addBytesInThread(Bytes{static_cast<std::uint8_t>(i)});
    }
    for (std::thread& r : readers) {
        // The readers hold references to pool and ffSeen, so they must end before the count is
        // read and the pool goes.
        r.join();
    }
    EXPECT_EQ(ffSeen.load(), 0);
}

TEST(EntropySeed, CycleCallsAtMost128EntriesInOrder) {
    EntropySeed pool(std::make_shared<SharedPreferences>(), fixed(1));
    int calls = 0;
    for (int i = 0; i < 128; ++i) {
        pool.addUpdateSeedListener(std::make_shared<CountingSource>(&calls));
    }
    // 128 added sources plus the two local ones. The cycle takes 128 of these 130, so two of the
    // added sources stay uncalled.
    EXPECT_EQ(pool.pendingEntries(), 130U);
    pool.updateSeed();
    EXPECT_EQ(calls, 126);  // the two local sources came first
    EXPECT_EQ(pool.pendingEntries(), 2U);
}

TEST(EntropySeed, ListenerHearsEntryValuesThenTheOutputBlock) {
    EntropySeed pool(std::make_shared<SharedPreferences>(), fixed(1000));
    auto recorder = std::make_shared<Recorder>();
    pool.setGlobalUpdateSeedNotifyListener(recorder);
    int calls = 0;
    const Bytes sourceValue = {9, 9, 9};
    pool.addUpdateSeedListener(std::make_shared<CountingSource>(&calls, sourceValue));
    pool.addUpdateSeedListener(nullptr);  // a missing source adds nothing
    pool.consume(Bytes{1, 2, 3});
    pool.updateSeed();
    const Bytes dataValue = sha20(Bytes{1, 2, 3});
    // The source's bytes and the consumed ones each enter the input as a 20-byte hash, in the
    // order they were added and after clock and memory.
    const FirstCycle expected(1000, cat({sha20(sourceValue), dataValue}));
    ASSERT_EQ(recorder->values.size(), 5U);
    EXPECT_EQ(recorder->values[0], sha20(Arrays::longToBytes(1000)));
    EXPECT_EQ(recorder->values[1], sha20(Arrays::longToBytes(2000)));
    EXPECT_EQ(recorder->values[2], sha20(sourceValue));
    EXPECT_EQ(recorder->values[3], dataValue);
    EXPECT_EQ(recorder->values[4], expected.output);
    EXPECT_EQ(pool.waitingBytes(), expected.output);
}

TEST(EntropySeed, ConsumeCyclesInsteadOfGrowingBeyond128) {
    EntropySeed pool(std::make_shared<SharedPreferences>(), fixed(1));
    int calls = 0;
    for (int i = 0; i < 125; ++i) {
        pool.addUpdateSeedListener(std::make_shared<CountingSource>(&calls));
    }
    // 2 local and 125 added sources make 127, so this entry is the 128th and fits without a cycle.
    // The next consume finds the list full and runs one, which leaves a 20-byte block.
    pool.consume(Bytes{1});
    EXPECT_EQ(pool.pendingEntries(), 128U);
    EXPECT_TRUE(pool.waitingBytes().empty());
    pool.consume(Bytes{2});
    EXPECT_EQ(pool.pendingEntries(), 2U);
    EXPECT_EQ(pool.waitingBytes().size(), 20U);
}

TEST(EntropySeed, HandedInDataReachesThePoolThroughTheIntakeThread) {
    auto pool = EntropySeed::getInstance();
    EXPECT_EQ(EntropySeed::getInstance(std::make_shared<SharedPreferences>()), pool);
    const std::size_t before = pool->pendingEntries();
    EntropySeed::addLong(1);
    EntropySeed::addBytes(std::nullopt);
    // Intake is asynchronous: without the wait, the cycle below could run before the value has
    // been queued, and its hash would not be reported.
    while (pool->pendingEntries() == before) {
        std::this_thread::yield();
    }
    auto recorder = std::make_shared<Recorder>();
    pool->setGlobalUpdateSeedNotifyListener(recorder);
    pool->updateSeed();
    const Bytes one = {0, 0, 0, 0, 0, 0, 0, 1};
    // Searches instead of using an index, because the shared pool may hold other entries ahead of
    // this one.
    EXPECT_NE(std::find(recorder->values.begin(), recorder->values.end(), sha20(one)), recorder->values.end());
    pool->setGlobalUpdateSeedNotifyListener(nullptr);
    EntropySeed::shutdown();
}

class OrderedConsumer : public QueueConsumer {
public:
    // Runs on the queue's thread while the test waits in waitFor, so both touch seen under the
    // mutex. The test reads seen directly only after it has stopped the queue.
    void consume(const Bytes& data) override {
        std::lock_guard lock(mutex);
        seen.push_back(data);
        changed.notify_all();
    }
    void waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before sleeping, so a message that came in
        // earlier is not missed.
        changed.wait(lock, [&] { return seen.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> seen;
};

TEST(MessageQueue, SixtyFifthMessageIsDroppedAndTheRestArriveInOrder) {
    OrderedConsumer consumer;
    MessageQueue queue(consumer);
    // The thread is not running yet, so nothing is taken out: 0 to 63 fill the queue, and 64, the
    // newest, is the one dropped.
    for (int i = 0; i < 65; ++i) {
        queue.putMessage(Bytes{static_cast<std::uint8_t>(i)});
    }
    queue.putMessage(std::nullopt);
    EXPECT_EQ(queue.waiting(), 64U);
    queue.start();
    consumer.waitFor(64);
    queue.putMessage(Bytes{200});  // taken up while the thread waits
    consumer.waitFor(65);
    queue.stop();
    ASSERT_EQ(consumer.seen.size(), 65U);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(consumer.seen[static_cast<std::size_t>(i)], Bytes{static_cast<std::uint8_t>(i)});
    }
    EXPECT_EQ(consumer.seen.back(), Bytes{200});
}

TEST(SharedPreferences, CopiesInAndOut) {
    SharedPreferences store;
    Bytes value = {0xFF, 0xFE, 0x80};
    store.putBytes("k", value);
    // This change must not reach the store: putBytes has to keep its own copy, and getBytes has to
    // hand out another.
    value[0] = 0;
    Bytes out = *store.getBytes("k", std::nullopt);
    EXPECT_EQ(out, (Bytes{0xFF, 0xFE, 0x80}));
    out[1] = 0;
    EXPECT_EQ(*store.getBytes("k", std::nullopt), (Bytes{0xFF, 0xFE, 0x80}));
    EXPECT_FALSE(store.getBytes("absent", std::nullopt).has_value());
    EXPECT_EQ(*store.getBytes("absent", Bytes{7}), Bytes{7});
    store.commit();
    EXPECT_EQ(*store.getBytes("k", std::nullopt), (Bytes{0xFF, 0xFE, 0x80}));
    AbstractSharedPreferences base;
    // The base class keeps nothing, so the default comes back even right after a put.
    base.putBytes("k", Bytes{1});
    EXPECT_FALSE(base.getBytes("k", std::nullopt).has_value());
}

}  // namespace
}  // namespace vorn
