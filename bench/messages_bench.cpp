// The SOAP reader on hostile replies: one element with many attributes, and
// many tiny elements. Both must grow linearly with the text (the fitted
// complexity is printed as "BigO").
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstddef>
#include <string>

#include "protocol/messages/SOAPUtils.h"

namespace {

std::string manyAttributes(std::size_t count) {
    std::string xml = "<r";
    for (std::size_t i = 0; i < count; ++i) {
        xml += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    return xml + "/>";
}

std::string tinyElements(std::size_t count) {
    std::string xml = "<r>";
    for (std::size_t i = 0; i < count; ++i) {
        xml += "<a/>";
    }
    return xml + "</r>";
}

// Caps out of the way: the cost of reading is what is measured here.
void uncapped() {
    vorn::SOAPUtils::setMaxReplyBytes(std::size_t{1} << 30);
    vorn::SOAPUtils::setMaxReplyElements(std::size_t{1} << 30);
}

void readText(benchmark::State& state, const std::string& xml) {
    uncapped();
    for (auto _ : state) {
        auto tree = vorn::SOAPUtils::parse(xml);
        if (!tree) {
            state.SkipWithError("refused");
            break;
        }
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_ReadManyAttributes(benchmark::State& state) {
    readText(state, manyAttributes(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ReadManyAttributes)->RangeMultiplier(2)->Range(10000, 160000)->Complexity(benchmark::oN);

void BM_ReadTinyElements(benchmark::State& state) {
    readText(state, tinyElements(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ReadTinyElements)->RangeMultiplier(4)->Range(15625, 1000000)->Complexity(benchmark::oN);

// The bare reader underneath, for the same attribute texts.
void BM_BarePugixmlManyAttributes(benchmark::State& state) {
    const std::string xml = manyAttributes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BarePugixmlManyAttributes)->RangeMultiplier(2)->Range(10000, 160000)->Complexity(benchmark::oN);

// The cheapest refusal: a text over the default cap is never parsed.
void BM_RefuseOversized(benchmark::State& state) {
    vorn::SOAPUtils::setMaxReplyBytes(vorn::SOAPUtils::DEFAULT_MAX_REPLY_BYTES);
    const std::string xml = tinyElements(1000000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorn::SOAPUtils::read(xml).refusal);
    }
}
BENCHMARK(BM_RefuseOversized);

}  // namespace

BENCHMARK_MAIN();
