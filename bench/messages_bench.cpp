// The SOAP reader on hostile replies: one element with many attributes, and
// many tiny elements, beside bare pugixml on the same texts.
//
// Goals: the reader within 3x of bare pugixml, and its time per attribute (per
// element) within 1.5x from the smallest text to the largest. A loaded machine
// moves every figure, so each iteration of BM_Read*/N times, alternately, the
// reader and pugixml on the text of N and on the smallest text (read N/smallest
// times, the same amount of work), and the counters are medians of those
// pairs taken side by side:
//   over_pugixml     reader / pugixml on the text of N
//   growth           reader's time per item at N / at the smallest N
//   pugixml_growth   the same for pugixml, for comparison
//   ns_per_item      reader's time per attribute (per element) at N
// The reported time is the reader's on the text of N alone.
//
// BM_WalkPugixml*/N do the same for the least any reader pays that copies
// pugixml's tree through its public API: the parse, then the walk the reader
// makes over the tree (each node's type, name, first attribute and depth,
// each attribute's name and value), building nothing. Their over_pugixml is
// a floor under the reader's.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "protocol/messages/soap/SOAPUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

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

constexpr std::int64_t SMALLEST_ATTRIBUTES = 10000;
constexpr std::int64_t LARGEST_ATTRIBUTES = 160000;
constexpr std::int64_t SMALLEST_ELEMENTS = 15625;
constexpr std::int64_t LARGEST_ELEMENTS = 1000000;

// Caps out of the way: the cost of reading is what is measured here.
void uncapped() {
    vorn::SOAPUtils::setMaxReplyBytes(std::size_t{1} << 30);
    vorn::SOAPUtils::setMaxReplyElements(std::size_t{1} << 30);
}

bool readOnce(const std::string& xml) {
    auto tree = vorn::SOAPUtils::parse(xml);
    benchmark::DoNotOptimize(tree.get());
    return tree != nullptr;
}

// What the reader asks of pugixml's tree, and nothing else.
class Walk : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_element) {
            seen_ += std::strlen(node.name()) + static_cast<std::size_t>(depth());
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                seen_ += std::strlen(a.name()) + std::strlen(a.value());
            }
        } else if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            seen_ += std::strlen(node.value());
        }
        return true;
    }
    std::size_t seen() const { return seen_; }

private:
    std::size_t seen_ = 0;
};

bool walkOnce(const std::string& xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) {
        return false;
    }
    const pugi::xml_node root = document.document_element();
    Walk walk;
    std::size_t seen = std::strlen(root.name());
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        seen += std::strlen(a.name()) + std::strlen(a.value());
    }
    pugi::xml_node walked = root;
    walked.traverse(walk);
    benchmark::DoNotOptimize(seen + walk.seen());
    return true;
}

void pugixmlOnce(const std::string& xml) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(xml.data(), xml.size()));
}

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The reader (or `work` in its place) beside pugixml, on the text of N and on
// the smallest text.
void readBesidePugixml(benchmark::State& state, const std::function<std::string(std::size_t)>& make,
                       std::int64_t smallest, bool (*work)(const std::string&) = readOnce) {
    uncapped();
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string xml = make(n);
    const std::string small = make(static_cast<std::size_t>(smallest));
    const std::size_t repeats = std::max<std::size_t>(1, n / static_cast<std::size_t>(smallest));
    std::vector<double> overPugixml;
    std::vector<double> growth;
    std::vector<double> pugixmlGrowth;
    std::vector<double> perItem;
    bool refused = false;
    for (auto _ : state) {
        const double reader = secondsOf([&] { refused = !work(xml) || refused; });
        const double bare = secondsOf([&] { pugixmlOnce(xml); });
        const double readerSmall = secondsOf([&] {
            for (std::size_t i = 0; i < repeats; ++i) {
                work(small);
            }
        });
        const double bareSmall = secondsOf([&] {
            for (std::size_t i = 0; i < repeats; ++i) {
                pugixmlOnce(small);
            }
        });
        if (refused) {
            state.SkipWithError("refused");
            return;
        }
        const double smallItems = static_cast<double>(repeats) * static_cast<double>(smallest);
        overPugixml.push_back(reader / bare);
        growth.push_back((reader / static_cast<double>(n)) / (readerSmall / smallItems));
        pugixmlGrowth.push_back((bare / static_cast<double>(n)) / (bareSmall / smallItems));
        perItem.push_back(reader / static_cast<double>(n) * 1e9);
        state.SetIterationTime(reader);
    }
    state.counters["over_pugixml"] = median(overPugixml);
    state.counters["growth"] = median(growth);
    state.counters["pugixml_growth"] = median(pugixmlGrowth);
    state.counters["ns_per_item"] = median(perItem);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void BM_ReadManyAttributes(benchmark::State& state) {
    readBesidePugixml(state, manyAttributes, SMALLEST_ATTRIBUTES);
}
BENCHMARK(BM_ReadManyAttributes)
    ->RangeMultiplier(2)
    ->Range(SMALLEST_ATTRIBUTES, LARGEST_ATTRIBUTES)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

void BM_ReadTinyElements(benchmark::State& state) { readBesidePugixml(state, tinyElements, SMALLEST_ELEMENTS); }
BENCHMARK(BM_ReadTinyElements)
    ->RangeMultiplier(4)
    ->Range(SMALLEST_ELEMENTS, LARGEST_ELEMENTS)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

void BM_WalkPugixmlManyAttributes(benchmark::State& state) {
    readBesidePugixml(state, manyAttributes, SMALLEST_ATTRIBUTES, walkOnce);
}
BENCHMARK(BM_WalkPugixmlManyAttributes)
    ->RangeMultiplier(2)
    ->Range(SMALLEST_ATTRIBUTES, LARGEST_ATTRIBUTES)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

void BM_WalkPugixmlTinyElements(benchmark::State& state) {
    readBesidePugixml(state, tinyElements, SMALLEST_ELEMENTS, walkOnce);
}
BENCHMARK(BM_WalkPugixmlTinyElements)
    ->RangeMultiplier(4)
    ->Range(SMALLEST_ELEMENTS, LARGEST_ELEMENTS)
    ->UseManualTime()
    ->Complexity(benchmark::oN);

// The bare reader underneath, for the same texts.
void BM_BarePugixmlManyAttributes(benchmark::State& state) {
    const std::string xml = manyAttributes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        pugixmlOnce(xml);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BarePugixmlManyAttributes)
    ->RangeMultiplier(2)
    ->Range(SMALLEST_ATTRIBUTES, LARGEST_ATTRIBUTES)
    ->Complexity(benchmark::oN);

void BM_BarePugixmlTinyElements(benchmark::State& state) {
    const std::string xml = tinyElements(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        pugixmlOnce(xml);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BarePugixmlTinyElements)
    ->RangeMultiplier(4)
    ->Range(SMALLEST_ELEMENTS, LARGEST_ELEMENTS)
    ->Complexity(benchmark::oN);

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
