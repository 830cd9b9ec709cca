// The identity store's two file paths: every save writes the whole store
// twice (main file and secondary copy, the body digested once, each written
// to a temporary file, flushed, renamed and compared; an identity is
// serialised again only when it changed), every start reads and checks one.
// Both grow with the number of identities. Beside them the identity memory
// alone (record tree and KSON text, no disc) and, for reference, a general
// JSON parser over the same tree as JSON text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "../tests/env/QuietWorkflow.h"
#include "../tests/platform/TempDirectory.h"
#include "StoreIdentities.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/records/VornCoreExtObjectRecord.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "crypto/entropy/EntropySeed.h"
#include "foundation/records/Serializer.h"
#include "env/VornBuildParamsInstalled.h"
#include "env/VornCoreStore.h"
#include "env/VornSaveLoad.h"
#include "env/VornStoreDiscPlatform.h"
#include "platform/storage/DirectoryStorage.h"

namespace vorn {
namespace {

struct Rig {
    explicit Rig(const std::string& directory)
        : params(std::make_shared<VornBuildParamsInstalled>()),
          disc(std::make_shared<VornStoreDiscPlatform>(params, std::make_shared<DirectoryStorage>(directory))),
          store(std::make_shared<VornCoreStore>(disc, std::make_shared<test::QuietWorkflow>(), params)) {}
    std::shared_ptr<VornBuildParams> params;
    std::shared_ptr<VornStoreDiscPlatform> disc;
    std::shared_ptr<VornCoreStore> store;
};

void fill(VornCoreStore& store, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        store.getMemory().push_back(bench::identity(i));
    }
}

void BM_StoreSave(benchmark::State& state) {
    test::TempDirectory dir;
    Rig rig(dir.sub("store"));
    fill(*rig.store, state.range(0));
    for (auto _ : state) {
        if (rig.store->syncStore() != 1) {
            state.SkipWithError("save failed");
            break;
        }
    }
    const auto file = rig.disc->readFile("KELMAR-VORN.dat");
    state.counters["file_bytes"] = static_cast<double>(file ? file->size() : 0);
    state.SetComplexityN(state.range(0));
}

void BM_StoreLoad(benchmark::State& state) {
    test::TempDirectory dir;
    {
        Rig writer(dir.sub("store"));
        fill(*writer.store, state.range(0));
        if (writer.store->syncStore() != 1) {
            state.SkipWithError("save failed");
            return;
        }
    }
    for (auto _ : state) {
        Rig reader(dir.sub("store"));
        if (reader.store->switchOn() != 1) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(reader.store->getMemory().size());
    }
    state.SetComplexityN(state.range(0));
}

// ---- the identity memory alone: record tree and KSON text, no disc

std::shared_ptr<VornSaveLoad> memoryBody(std::int64_t count) {
    auto body = std::make_shared<VornSaveLoad>();
    body->setHashMethod(std::string("SHA-256"));
    body->setMemVersion(std::string("4.0"));
    VornSaveLoad::Items items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        items.emplace_back(bench::identity(i));
    }
    body->setItems(std::move(items));
    return body;
}

void BM_MemorySave(benchmark::State& state) {
    const auto body = memoryBody(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Serializer::serialize(*body);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
    state.SetComplexityN(state.range(0));
}

void BM_MemoryLoad(benchmark::State& state) {
    const std::string text = Serializer::serialize(*memoryBody(state.range(0)));
    for (auto _ : state) {
        auto body = Serializer::deserialize<VornSaveLoad>(text);
        benchmark::DoNotOptimize(body.getItems()->size());
    }
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.SetComplexityN(state.range(0));
}

// The same tree as a JSON text (objects, arrays, strings, nulls): a reference
// for what a general-purpose parser takes for the same amount of text.
nlohmann::json asJson(const Mapped& node) {
    if (node.isObject()) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& [name, value] : node.asObject().getMap()) {
            out[std::string(name)] = asJson(*value);
        }
        return out;
    }
    if (node.isSequence()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& element : node.asSequence().getSequence()) {
            out.push_back(asJson(*element));
        }
        return out;
    }
    if (node.isPrimitive() && node.asPrimitive().getString()) {
        return std::string(*node.asPrimitive().getString());
    }
    return nullptr;
}

void BM_JsonParseReference(benchmark::State& state) {
    const std::string kson = Serializer::serialize(*memoryBody(state.range(0)));
    const std::string json = asJson(*Serializer::parse(kson)).dump();
    for (auto _ : state) {
        auto parsed = nlohmann::json::parse(json);
        benchmark::DoNotOptimize(parsed.size());
    }
    state.counters["text_bytes"] = static_cast<double>(json.size());
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_MemorySave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_MemoryLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_JsonParseReference)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK(BM_StoreSave)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_StoreLoad)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace vorn

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorn::EntropySeed::shutdown();
    return 0;
}
