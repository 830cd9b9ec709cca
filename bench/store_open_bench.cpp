// One open against the test peer, as the program makes it once its store is
// loaded: the store held for the request, the run through the public entry
// (its anti-copy save before the reply that carries the values) and the
// login processing's save after it, over a store of N identities in a
// folder. The identity opened is the first of the store, the others are
// copies of it under other names (the same keys, profile and objects), so
// that every identity of the file is of the size a real one is.
//
// Each iteration opens on the store of N and on a store of one, alternately
// first, and the ratios of the pairs are the counters: time_over_one (goal:
// 1.3 at 1 000, 3 at 10 000) and peak_over_one, the peak of the heap in use
// during the open above what was in use before it (goal: 2 at 10 000). The
// machine's load average is printed with them (load), and what the loaded
// store of N holds on the heap after its first open (held_MB).
//
// BM_StartAndOpenWithStoreOf makes each open after a start of its own, as a
// command line does: a new store, one load of the file (load_ms), the open
// with its first save after the load, the same ratios over a store of one.
//
// The format's own floor beside them (floor_over_one, floor_ms): what an
// open on the store of N cannot do without while each of its two saves
// writes the whole file, both copies, each synced and compared with what
// was meant: the body digested once (the second save's body is the
// first's) and four whole writes and compares of the file's bytes, timed
// over the same storage, in the same iteration as the open on the store of one.
//
// VORN_BENCH_STORE_DIR names the folder the stores go in (a temporary
// folder under it); by default a memory file system where there is one
// (/dev/shm), as every save syncs the identity file and what a shared disk
// makes of that is not the store's own cost; else the temporary folder.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/env/QuietWorkflow.h"
#include "RecordingIOEnv.h"
#include "VornPeer.h"
#include "VornPeerSender.h"
#include "core/VornCoreChars.h"
#include "core/VornCoreMath.h"
#include "core/ports/VornCoreRunEngine.h"
#include "core/run/VornCoreEngine.h"
#include "crypto/VornCryptoServices.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCorePublic.h"
#include "env/VornCoreStore.h"
#include "env/VornStoreDiscPlatform.h"
#include "foundation/records/Serializer.h"
#include "platform/run/RecordingSleeper.h"
#include "platform/storage/DirectoryStorage.h"

// The heap in use and its peak, counted by the program's own operator new.
namespace {
std::atomic<std::int64_t> inUse{0};
std::atomic<std::int64_t> peak{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    const std::int64_t now = inUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                             static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t high = peak.load();
    while (now > high && !peak.compare_exchange_weak(high, now)) {
    }
    return p;
}

void uncounted(void* p) noexcept {
    if (p != nullptr) {
        inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
        std::free(p);
    }
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

std::string storeFolder() {
    const char* base = std::getenv("VORN_BENCH_STORE_DIR");
    std::error_code ignored;
    const char* fallback = std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : fallback) + "/vorn-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no folder for the stores");
    }
    return pattern;
}

// One installation: its store over a folder, and the peer that knows its
// first identity.
class Installation {
public:
    explicit Installation(std::int64_t identities)
        : folder_(storeFolder()),
          params_(std::make_shared<VornBuildParamsInstalled>()),
          disc_(std::make_shared<VornStoreDiscPlatform>(params_, std::make_shared<DirectoryStorage>(folder_))),
          io_(std::make_shared<test::RecordingIOEnv>()),
          peer_(PeerSetup{}) {
        {
            auto store = newStore();
            store->switchOn();
            if (!run(store, VornPeer::Operation::INIT)) {
                throw std::runtime_error("the init failed: " + lastFailure_);
            }
            // The others: copies of the first under names of their own.
            const std::string text = Serializer::serialize(*store->getMemory().front());
            for (std::int64_t i = 1; i < identities; ++i) {
                auto copy = std::make_shared<VornCoreIdRecord>(Serializer::deserialize<VornCoreIdRecord>(text));
                copy->setSpid(VornCoreChars::fromUtf8(std::string_view("provider-" + std::to_string(i))));
                store->getMemory().push_back(std::move(copy));
            }
            if (store->syncStore() != 1) {
                throw std::runtime_error("the store was not written");
            }
        }
        // The program's start: one load of the file.
        store_ = newStore();
        if (store_->switchOn() != 1) {
            throw std::runtime_error("the store was not read");
        }
    }
    ~Installation() {
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    struct Measure {
        bool opened = false;
        double seconds = 0;
        double loadSeconds = 0;  // of a start: the load alone
        double peakBytes = 0;
    };
    Measure open() {
        Measure measure;
        const std::int64_t before = inUse.load();
        peak.store(before);
        const auto start = Clock::now();
        measure.opened = run(store_, VornPeer::Operation::OPEN);
        measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        measure.peakBytes = static_cast<double>(std::max<std::int64_t>(peak.load() - before, 1));
        return measure;
    }
    // A start of the program and its first open, as a command line makes
    // them: a new store, one load of the file, the open. The peak counts
    // the loaded store too.
    Measure startAndOpen() {
        store_.reset();
        Measure measure;
        const std::int64_t before = inUse.load();
        peak.store(before);
        const auto start = Clock::now();
        store_ = newStore();
        measure.opened = store_->switchOn() == 1;
        measure.loadSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        measure.opened = measure.opened && run(store_, VornPeer::Operation::OPEN);
        measure.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        measure.peakBytes = static_cast<double>(std::max<std::int64_t>(peak.load() - before, 1));
        return measure;
    }
    // The floor above: only the file's bytes, written under names of their own.
    double savesAlone() {
        const auto file = disc_->readFile("KELMAR-VORN.dat");
        if (!file) {
            throw std::runtime_error("no identity file");
        }
        const std::string text(file->begin(), file->end());
        const std::string_view whole(text);
        const std::string_view body[] = {whole.substr(whole.find('#') + 1)};
        const std::string_view parts[] = {whole};
        const auto& storage = disc_->getStorage();
        const auto start = Clock::now();
        const Bytes digest = VornCryptoServices::newFileDigest("SHA-256", body);
        for (int save = 0; save < 2; ++save) {
            for (const char* name : {"floor.dat", "floor.sec"}) {
                storage->write(name, parts);
                if (!storage->holds(name, parts)) {
                    throw std::runtime_error("the floor's file differs");
                }
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(digest.data());
        return seconds;
    }
    std::int64_t fileBytes() const {
        const auto file = disc_->readFile("KELMAR-VORN.dat");
        return file ? static_cast<std::int64_t>(file->size()) : 0;
    }

private:
    std::shared_ptr<VornCoreStore> newStore() {
        return std::make_shared<VornCoreStore>(disc_, std::make_shared<test::QuietWorkflow>(), params_);
    }
    // As the login processing does it: the store held, the run, the save after it.
    bool run(const std::shared_ptr<VornCoreStore>& store, VornPeer::Operation operation) {
        const auto held = store->holdForRequest();
        peer_.expect(operation);
        VornCorePublic entry(0, VornCoreEnv(store, io_));
        VornCoreInput input;
        input.setAuthId(Bytes{'a', 'u', 't', 'h', '-', '7'});
        input.setVuxUrl(std::string("https://peer.example/VUX/services/R3"));
        (void)entry.start(std::make_shared<VornPeerSender>(peer_), input, VornInputType::VORN_INP_TYPE_QR_CODE);
        const bool saved = held && store->syncStore() == 1;
        if (!saved || !peer_.completed()) {
            lastFailure_ = std::string(saved ? "" : "not saved; ") + peer_.lastFailure();
            return false;
        }
        return true;
    }

    std::string folder_;
    std::shared_ptr<VornBuildParams> params_;
    std::shared_ptr<VornStoreDiscPlatform> disc_;
    std::shared_ptr<test::RecordingIOEnv> io_;
    VornPeer peer_;
    std::shared_ptr<VornCoreStore> store_;
    std::string lastFailure_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The opens of one benchmark: on a loaded store (`start` false) or each
// after a start of its own.
void openOverStores(benchmark::State& state, bool start) {
    VornCoreEngine::install();
    VornCoreMath::sleeper.set(std::make_shared<RecordingSleeper>());
    Installation one(1);
    const std::int64_t before = inUse.load();
    Installation many(state.range(0));
    if (!start) {
        (void)many.open();  // the first save after the load, which a start pays
    }
    const std::int64_t held = inUse.load() - before;
    const auto measure = [start](Installation& installation) {
        return start ? installation.startAndOpen() : installation.open();
    };
    std::vector<double> times;
    std::vector<double> peaks;
    std::vector<double> seconds;
    std::vector<double> loadSeconds;
    std::vector<double> peakBytes;
    std::vector<double> floors;
    std::vector<double> floorSeconds;
    bool manyFirst = true;
    for (auto _ : state) {
        Installation::Measure small;
        if (!manyFirst) {
            small = measure(one);
        }
        const Installation::Measure big = measure(many);
        if (manyFirst) {
            small = measure(one);
        }
        manyFirst = !manyFirst;
        if (!big.opened || !small.opened) {
            state.SkipWithError("an open failed");
            break;
        }
        const double floor = many.savesAlone();
        floors.push_back(floor / small.seconds);
        floorSeconds.push_back(floor);
        state.SetIterationTime(big.seconds);
        times.push_back(big.seconds / small.seconds);
        peaks.push_back(big.peakBytes / small.peakBytes);
        seconds.push_back(big.seconds);
        loadSeconds.push_back(big.loadSeconds);
        peakBytes.push_back(big.peakBytes);
    }
    double load[3] = {0, 0, 0};
    (void)getloadavg(load, 3);
    state.counters["time_over_one"] = median(times);
    state.counters["peak_over_one"] = median(peaks);
    state.counters["open_ms"] = median(seconds) * 1000;
    if (start) {
        state.counters["load_ms"] = median(loadSeconds) * 1000;
    }
    state.counters["peak_MB"] = median(peakBytes) / (1024.0 * 1024.0);
    state.counters["floor_over_one"] = median(floors);
    state.counters["floor_ms"] = median(floorSeconds) * 1000;
    state.counters["file_MB"] = static_cast<double>(many.fileBytes()) / (1024.0 * 1024.0);
    if (!start) {
        state.counters["held_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    }
    state.counters["load"] = load[0];
    VornCoreMath::sleeper.set(nullptr);
    VornCoreRunEngine::ref.set(nullptr);
}

void BM_OpenWithStoreOf(benchmark::State& state) { openOverStores(state, false); }
void BM_StartAndOpenWithStoreOf(benchmark::State& state) { openOverStores(state, true); }

BENCHMARK(BM_OpenWithStoreOf)->Arg(1)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(21);
BENCHMARK(BM_StartAndOpenWithStoreOf)->Arg(1)->Arg(1000)->Arg(10000)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
