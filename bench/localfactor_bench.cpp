/*
 * Times storing and loading one picture board, on a directory and in memory, with plain directory
 * writes as a yardstick. A Place joins a storage to the picture processor and does one store or
 * one load per call. The loading benchmarks store a board before their loop, since a load needs
 * one to find. A failed store or load throws, so it cannot pass for a fast result.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "localfactor/boards/ImageProcessorHtml.h"
#include "localfactor/boards/PictureBoardModel.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/storage/ResourceLoader.h"

namespace vorn {
namespace {

// Storing and loading share this id, so a load finds the stored board, and each store after the
// first in a benchmark reuses an id already stored.
constexpr const char* BOARD_ID = "0a1b2c3d-1111-4222-8333-0123456789ab";

// A directory of its own for one benchmark, removed with its contents at the end. It is declared
// before the Place or storage that uses it, so it is destroyed after them.
class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the six X characters in place, hence a writable string; path_ takes the
        // name only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        }
        path_ = pattern;
    }
    ~TempDirectory() {
        // With an error code remove_all reports failure without a filesystem exception, which
        // would end the program if it left a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct Place {
    explicit Place(std::shared_ptr<Storage> storage)
        : disc(std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(), std::move(storage))),
          processor(std::make_shared<ImageProcessorHtml>(
              std::make_shared<DirectoryResourceLoader>(VORN_KEYBOARD_PICTURES), disc)) {}

    void storeOne() {
        // A new model for each call, so no board state is carried over in the model from the
        // previous round.
        PictureBoardModel board(processor, 16, disc);
        board.create(std::string(BOARD_ID));
        if (!board.storeBoard()) {
            throw std::runtime_error("not stored");
        }
    }
    void loadOne() {
        PictureBoardModel board(processor, 16, disc);
        if (!board.load(std::string(BOARD_ID))) {
            throw std::runtime_error("not loaded");
        }
        benchmark::DoNotOptimize(board.getImages());  // what the screen shows
    }

    // Must stay declared before processor: members are initialised in this order, and processor is
    // built from disc.
    std::shared_ptr<VornStoreDisc> disc;
    std::shared_ptr<ImageProcessorHtml> processor;
};

// A new board of the sixteen system pictures: sixteen hashes, every picture,
// the record and the id list twice, each write verified.
void StoreOneBoard(benchmark::State& state) {
    TempDirectory dir;
    Place place(std::make_shared<DirectoryStorage>(dir.path() + "/store"));
    for (auto _ : state) {
        place.storeOne();
    }
}
BENCHMARK(StoreOneBoard)->Unit(benchmark::kMillisecond);

// The stored board read for an entry, with its sixteen pictures.
void LoadOneBoard(benchmark::State& state) {
    TempDirectory dir;
    Place place(std::make_shared<DirectoryStorage>(dir.path() + "/store"));
    place.storeOne();
    for (auto _ : state) {
        place.loadOne();
    }
}
BENCHMARK(LoadOneBoard)->Unit(benchmark::kMillisecond);

// The same over entries held in memory: what is left without the disc.
void StoreOneBoardInMemory(benchmark::State& state) {
    // Only the storage moves to memory; the system pictures still come through a directory loader.
    Place place(std::make_shared<MemoryStorage>());
    for (auto _ : state) {
        place.storeOne();
    }
}
BENCHMARK(StoreOneBoardInMemory)->Unit(benchmark::kMillisecond);

void LoadOneBoardInMemory(benchmark::State& state) {
    Place place(std::make_shared<MemoryStorage>());
    place.storeOne();
    for (auto _ : state) {
        place.loadOne();
    }
}
BENCHMARK(LoadOneBoardInMemory)->Unit(benchmark::kMillisecond);

// The bare primitive: the 36 entries of a board written once each, unverified.
void BareEntryWrites(benchmark::State& state) {
    TempDirectory dir;
    // This Place only supplies a picture; the timed writes go to the separate directory storage
    // below.
    Place place(std::make_shared<MemoryStorage>());
    place.storeOne();
    DirectoryStorage storage(dir.path() + "/bare");
    const auto picture = place.processor->loadSystemImage("pwd_01.png").value();
    for (auto _ : state) {
        // The names repeat, so from the second iteration on the writes go to existing entries. One
        // iteration's time covers all 36.
        for (int n = 0; n < 36; ++n) {
            storage.write("entry-" + std::to_string(n), picture);
        }
    }
}
BENCHMARK(BareEntryWrites)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
