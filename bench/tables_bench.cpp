// The local tables' hot path: a page visit records the URL in the browser
// history, which has no length limit, and the bookmarks file is written
// whole and read back to compare.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/platform/TempDirectory.h"
#include "app/tables/AppPersistenceFile.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"

namespace vorn {
namespace {

std::string pageUrl(std::int64_t n) { return "https://pages.example/article/" + std::to_string(n) + "?ref=home"; }

// Each iteration: one new visit, then its write (serialise, atomic replace,
// read back and compare) on the writer thread, waited for.
void BM_BrowserHistoryAdd(benchmark::State& state) {
    test::TempDirectory dir;
    auto disc = std::make_shared<VornStoreDiscPlatform>(std::make_shared<VornBuildParamsInstalled>(),
                                                   std::make_shared<DirectoryStorage>(dir.path()));
    AppPersistenceFile tables(disc);
    const std::int64_t entries = state.range(0);
    for (std::int64_t i = 0; i < entries; ++i) {
        tables.addBrowserHistory(pageUrl(i), "Article " + std::to_string(i), std::nullopt);
    }
    tables.flush();
    std::int64_t next = entries;
    for (auto _ : state) {
        tables.addBrowserHistory(pageUrl(next), "Article " + std::to_string(next), std::nullopt);
        ++next;
        tables.flush();
    }
    const auto text = disc->readTxtFile("Boomarks.dat");
    state.counters["file_bytes"] = static_cast<double>(text ? text->size() : 0);
}
BENCHMARK(BM_BrowserHistoryAdd)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn

BENCHMARK_MAIN();
