/*
 * Maintains the process's entropy pool and serves random bytes from it. Data handed in passes
 * through messageQueue_ to consume, which lists it as a pending entry beside the clock and
 * free-memory sources. updateSeed hashes the pending entries, combines them with both accumulators
 * and system entropy, and derives new accumulators plus a 20-byte output block. read takes bytes
 * from seedQueue_ and runs a cycle when fewer than 20 remain. mutex_ guards the pool's state,
 * while a separate mutex guards the process-wide instance.
 */
#include "crypto/entropy/EntropySeed.h"

#include <unistd.h>

#include <chrono>
#include <utility>

#include <openssl/crypto.h>

#include "crypto/entropy/BufferSeedUpdateSeed.h"
#include "crypto/entropy/CurrentTimeMillisUpdateSeed.h"
#include "crypto/random/OsSecureRandom.h"
#include "crypto/entropy/RuntimeFreeMemoryUpdateSeed.h"
#include "crypto/digests/SHA256Impl.h"
#include "crypto/entropy/SharedPreferences.h"
#include "foundation/bytes/Arrays.h"
#include "foundation/bytes/EmptyArray.h"

namespace vorn {

namespace {

constexpr std::size_t VALUE_LENGTH = 20;
constexpr std::size_t SYSTEM_ENTROPY_LENGTH = 32;

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<EntropySeed>& instanceSlot() {
    static std::shared_ptr<EntropySeed> instance;
    return instance;
}

// The prefix byte separates the values drawn from one input: 1 gives the global accumulator, 2 the
// memory accumulator and 3 the output block. Thus the output does not directly show the state kept
// for the next cycle. The 32-byte digest is cut to 20 bytes.
Bytes derive(std::uint8_t prefix, const Bytes& input) {
    Bytes data;
    data.reserve(input.size() + 1);
    data.push_back(prefix);
    data.insert(data.end(), input.begin(), input.end());
    Bytes digest = SHA256Impl::encode(data);
    OPENSSL_cleanse(data.data(), data.size());
    digest.resize(VALUE_LENGTH);
    return digest;
}

}  // namespace

EntropySeed::Environment EntropySeed::Environment::system() {
    Environment e;
    e.clockMillis = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    e.freeMemory = [] {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long size = sysconf(_SC_PAGESIZE);
        // sysconf reports -1 for a value it cannot provide, so the source then yields 0 instead of
        // a meaningless product. The cast before multiplying keeps the product in 64 bits.
        return pages > 0 && size > 0 ? static_cast<std::int64_t>(pages) * size : std::int64_t{0};
    };
    e.systemEntropy = [] {
        Bytes b(SYSTEM_ENTROPY_LENGTH);
        OsSecureRandom::systemBytes(b);
        return b;
    };
    return e;
}

EntropySeed::EntropySeed(std::shared_ptr<AbstractSharedPreferences> store, Environment environment)
    : seedQueue_(OUTPUT_QUEUE_CAPACITY),
      sharedPreferences_(std::move(store)),
      environment_(std::move(environment)),
      messageQueue_(*this) {
    // The intake thread starts last, so consume cannot run before the accumulators are loaded and
    // the local sources are listed.
    initSeed();
    addLocalSeeds();
    messageQueue_.start();
}

EntropySeed::~EntropySeed() {
    // Intake must stop before the wipe, because a cycle started by consume would still read and
    // replace the accumulators.
    messageQueue_.stop();
    OPENSSL_cleanse(globalAcu_.data(), globalAcu_.size());
    OPENSSL_cleanse(memoryAcu_.data(), memoryAcu_.size());
}

std::shared_ptr<EntropySeed> EntropySeed::getInstance() {
    return getInstance(nullptr);
}

std::shared_ptr<EntropySeed> EntropySeed::getInstance(std::shared_ptr<AbstractSharedPreferences> store) {
    // Holding the lock across construction keeps two first callers from each creating a pool.
    std::lock_guard lock(instanceMutex());
    std::shared_ptr<EntropySeed>& slot = instanceSlot();
    if (!slot) {
        slot = std::make_shared<EntropySeed>(store ? std::move(store) : std::make_shared<SharedPreferences>());
    }
    return slot;
}

void EntropySeed::initialize() {
    getInstance();
}

void EntropySeed::initialize(std::shared_ptr<AbstractSharedPreferences> store) {
    getInstance(std::move(store));
}

void EntropySeed::shutdown() {
    std::shared_ptr<EntropySeed> pool;
    {
        std::lock_guard lock(instanceMutex());
        // Moving the pointer out empties the slot, so a later getInstance builds a new pool. The
        // stop runs after the lock is released and does not hold up other callers of getInstance.
        pool = std::move(instanceSlot());
    }
    if (pool) {
        pool->messageQueue_.stop();
    }
}

void EntropySeed::install(std::shared_ptr<EntropySeed> pool) {
    std::shared_ptr<EntropySeed> previous;
    {
        std::lock_guard lock(instanceMutex());
        // Passing null leaves the slot empty, and the next getInstance then creates a default
        // pool.
        previous = std::exchange(instanceSlot(), std::move(pool));
    }
    if (previous) {
        previous->messageQueue_.stop();
    }
}

void EntropySeed::addBytes(const OptBytes& data) {
    getInstance()->addBytesInThread(data);
}

void EntropySeed::addLong(std::int64_t value) {
    addBytes(Arrays::longToBytes(value));
}

Bytes EntropySeed::getSeed() {
    return getInstance()->waitingBytes();
}

void EntropySeed::addBytesInThread(const OptBytes& data) {
    messageQueue_.putMessage(data);
}

Bytes EntropySeed::waitingBytes() {
    std::lock_guard lock(mutex_);
    // Draining a copy leaves the waiting bytes in seedQueue_ for read. No cycle is run here, so a
    // pool that has not yet produced output has none to show.
    ByteQueue copy(seedQueue_);
    return copy.toByteArray();
}

std::int32_t EntropySeed::read() {
    // Cycles run outside the queue lock, so the listener hears the output
    // block without the pool's lock held.
    for (;;) {
        bool refill = false;
        {
            std::lock_guard lock(mutex_);
            refill = seedQueue_.size() < static_cast<std::int32_t>(VALUE_LENGTH);
        }
        if (refill) {
            updateSeed();
        }
        std::int8_t b = 0;
        {
            // The lock was released after the refill, so the queue must be checked again before
            // taking a byte.
            std::lock_guard lock(mutex_);
            if (seedQueue_.size() == 0) {
                continue;  // another reader took the bytes meanwhile
            }
            b = seedQueue_.getFront();
        }
        if (b == -1) {
            updateSeed();  // 0xFF is never delivered
            continue;
        }
        return b;
    }
}

std::int32_t EntropySeed::read(std::span<std::uint8_t> buffer) {
    for (std::uint8_t& b : buffer) {
        b = static_cast<std::uint8_t>(read());
    }
    return static_cast<std::int32_t>(buffer.size());
}

void EntropySeed::addUpdateSeedListener(std::shared_ptr<OnUpdateSeedListener> source) {
    std::lock_guard lock(mutex_);
    // An entry serves one cycle only, because updateSeed takes the whole list; a source that
    // should contribute again must be added again.
    seedListeners_.push_back(BufferSeed{Bytes(), std::move(source)});
}

void EntropySeed::setGlobalUpdateSeedNotifyListener(std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener) {
    std::lock_guard lock(mutex_);
    globalUpdateSeedNotifyListener_ = std::move(listener);
}

std::size_t EntropySeed::pendingEntries() {
    std::lock_guard lock(mutex_);
    return seedListeners_.size();
}

void EntropySeed::consume(const Bytes& data) {
    {
        std::lock_guard lock(mutex_);
        // After a cycle the list holds the two local sources, so 126 further entries fit; the next
        // call finds 128 and runs a cycle instead of storing its data.
        if (seedListeners_.size() < MAX_ENTRIES_PER_CYCLE) {
            seedListeners_.push_back(BufferSeed{Bytes(), std::make_shared<BufferSeedUpdateSeed>(data)});
            return;
        }
    }
    updateSeed();  // too many pending: the data is dropped
}

void EntropySeed::initSeed() {
    const OptBytes stored = sharedPreferences_->getBytes(GLOBAL_ACU, std::nullopt);
    if (stored) {
        globalAcu_ = *stored;
    } else {
        globalAcu_ = EmptyArray::ZERO_BYTES();
        sharedPreferences_->putBytes(GLOBAL_ACU, globalAcu_);
        sharedPreferences_->commit();
    }
    // The memory accumulator is not written to the store, so it starts afresh with each pool while
    // the global one carries over.
    memoryAcu_ = EmptyArray::ZERO_BYTES();
}

void EntropySeed::addLocalSeeds() {
    addUpdateSeedListener(std::make_shared<CurrentTimeMillisUpdateSeed>(environment_.clockMillis));
    addUpdateSeedListener(std::make_shared<RuntimeFreeMemoryUpdateSeed>(environment_.freeMemory));
}

void EntropySeed::updateSeed() {
    Bytes output;
    std::shared_ptr<OnGlobalUpdateSeedNotifyListener> listener;
    {
        // mutex_ must be recursive: addLocalSeeds locks it again through addUpdateSeedListener,
        // and a listener notified inside this block may call back into the pool on the same
        // thread.
        std::lock_guard lock(mutex_);
        std::vector<BufferSeed> pending = std::move(seedListeners_);
        seedListeners_.clear();
        listener = globalUpdateSeedNotifyListener_;
        std::vector<Bytes> values;
        // Sources can be added without a limit, so the count is capped here; entries beyond the
        // first 128 are discarded with the pending list.
        const std::size_t count = std::min(pending.size(), MAX_ENTRIES_PER_CYCLE);
        for (std::size_t i = 0; i < count; ++i) {
            BufferSeed& entry = pending[i];
            if (entry.listener) {
                Bytes digest;
                if (auto* data = dynamic_cast<BufferSeedUpdateSeed*>(entry.listener.get())) {
                    // Handed-in data was hashed on arrival, so that digest is reused; other
                    // sources are sampled only now.
                    digest = data->onUpdateSha();
                } else {
                    digest = SHA256Impl::encode(entry.listener->onUpdate());
                }
                entry.listener.reset();
                digest.resize(VALUE_LENGTH);
                entry.buffer = std::move(digest);
                if (listener) {
                    listener->notifyUpdate(entry.buffer);
                }
            } else {
                entry.buffer.clear();
            }
            values.push_back(std::move(entry.buffer));
        }
        // Relisting the clock and memory sources gives the next cycle entries even if no data is
        // handed in.
        addLocalSeeds();
        // Order matters, since the same parts in another order hash differently. Once both
        // accumulators hold 20 bytes, a cycle with just the two local entries hashes 20 + 20 + 40
        // + 32 = 112 bytes with the default environment.
        Bytes input = Arrays::concatenateByteArrays(globalAcu_, memoryAcu_);
        for (const Bytes& v : values) {
            input.insert(input.end(), v.begin(), v.end());
        }
        Bytes system = environment_.systemEntropy ? environment_.systemEntropy() : Bytes();
        input.insert(input.end(), system.begin(), system.end());
        OPENSSL_cleanse(system.data(), system.size());
        Bytes newGlobal = derive(0x01, input);
        Bytes newMemory = derive(0x02, input);
        output = derive(0x03, input);
        OPENSSL_cleanse(input.data(), input.size());
        // The new accumulator goes to the store before the output is queued, so no byte of this
        // block can be read ahead of that update.
        sharedPreferences_->putBytes(GLOBAL_ACU, newGlobal);
        sharedPreferences_->commit();
        OPENSSL_cleanse(globalAcu_.data(), globalAcu_.size());
        OPENSSL_cleanse(memoryAcu_.data(), memoryAcu_.size());
        globalAcu_ = std::move(newGlobal);
        memoryAcu_ = std::move(newMemory);
    }
    if (listener) {
        listener->notifyUpdate(output);
    }
    std::lock_guard lock(mutex_);
    for (std::uint8_t b : output) {
        seedQueue_.insert(static_cast<std::int8_t>(b));
    }
    OPENSSL_cleanse(output.data(), output.size());
}

}  // namespace vorn
