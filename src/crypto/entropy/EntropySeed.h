#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "crypto/entropy/AbstractSharedPreferences.h"
#include "crypto/entropy/MessageQueue.h"
#include "crypto/entropy/OnGlobalUpdateSeedNotifyListener.h"
#include "crypto/entropy/OnUpdateSeedListener.h"
#include "crypto/entropy/QueueConsumer.h"
#include "foundation/bytes/ByteQueue.h"
#include "foundation/bytes/InputStream.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The process-wide entropy pool. Sources and handed-in data are mixed with
// SHA-256 into a persistent 20-byte accumulator ("GLOBAL_ACU") and a memory
// accumulator; every cycle appends a 20-byte output block to an endless byte
// stream that never delivers 0xFF. Every cycle also mixes in fresh bytes of
// the operating system's generator, so output never rests on the clock, the
// free-memory figure and stored state alone.
class EntropySeed : public InputStream, public QueueConsumer {
public:
    static constexpr const char* GLOBAL_ACU = "GLOBAL_ACU";
    static constexpr std::size_t MAX_ENTRIES_PER_CYCLE = 128;
    static constexpr std::int32_t OUTPUT_QUEUE_CAPACITY = 1024;

    // What the pool reads from its surroundings; tests inject fixed ones.
    struct Environment {
        std::function<std::int64_t()> clockMillis;
        std::function<std::int64_t()> freeMemory;
        std::function<Bytes()> systemEntropy;  // mixed into every cycle
        static Environment system();
    };

    explicit EntropySeed(std::shared_ptr<AbstractSharedPreferences> store, Environment environment = Environment::system());
    ~EntropySeed() override;
    EntropySeed(const EntropySeed&) = delete;
    EntropySeed& operator=(const EntropySeed&) = delete;

    // The process pool, created on first use (with an empty in-memory store,
    // or with `store`; an existing pool ignores `store`).
    static std::shared_ptr<EntropySeed> getInstance();
    static std::shared_ptr<EntropySeed> getInstance(std::shared_ptr<AbstractSharedPreferences> store);
    static void initialize();
    static void initialize(std::shared_ptr<AbstractSharedPreferences> store);
    // Stops the process pool's intake thread and drops the pool (tests, exit).
    static void shutdown();
    // Makes `pool` the process pool (start-up wiring and tests); an earlier
    // pool is stopped.
    static void install(std::shared_ptr<EntropySeed> pool);

    // Through the process pool's intake queue; absent data is ignored.
    static void addBytes(const OptBytes& data);
    static void addLong(std::int64_t value);
    static Bytes getSeed();

    // This pool's intake, queue view and reading.
    void addBytesInThread(const OptBytes& data);
    Bytes waitingBytes();
    // The next output byte as a signed 8-bit value (never -1).
    std::int32_t read();
    std::int32_t read(std::span<std::uint8_t> buffer) override;

    void addUpdateSeedListener(std::shared_ptr<OnUpdateSeedListener> source);
    void setGlobalUpdateSeedNotifyListener(std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener);
    std::shared_ptr<AbstractSharedPreferences> getSharedPreferences() const { return sharedPreferences_; }
    void consume(const Bytes& data) override;

    // One update cycle; runs on the reader's or the intake thread.
    void updateSeed();
    std::size_t pendingEntries();
    MessageQueue& messageQueue() { return messageQueue_; }

private:
    struct BufferSeed {
        Bytes buffer;
        std::shared_ptr<OnUpdateSeedListener> listener;
    };

    void initSeed();
    void addLocalSeeds();

    std::recursive_mutex mutex_;
    ByteQueue seedQueue_;
    std::shared_ptr<AbstractSharedPreferences> sharedPreferences_;
    std::shared_ptr<OnGlobalUpdateSeedNotifyListener> globalUpdateSeedNotifyListener_;
    Environment environment_;
    Bytes globalAcu_;
    Bytes memoryAcu_;
    std::vector<BufferSeed> seedListeners_;
    MessageQueue messageQueue_;  // last: its thread stops before the rest goes
};

}  // namespace vorn
