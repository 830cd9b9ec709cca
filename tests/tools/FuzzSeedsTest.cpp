// The seeds of the identity, binding and launch fuzz targets each go the
// whole way through what their target drives: a seed the code refuses at its
// first step would leave the fuzzer mutating in front of that step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BindingRig.h"
#include "IdentityRig.h"
#include "LaunchRig.h"
#include "app/launch/LaunchChannel.h"

namespace vorn {
namespace {

using Seed = std::pair<std::string, std::string>;  // name, bytes

std::vector<Seed> seedsOf(const std::string& target) {
    std::vector<Seed> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VORN_FUZZ_CORPUS) + "/" + target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The store the seed sets loads, is written back and loads again with the
// same identities, in the current version.
void startTwice(const std::string& bytes) {
    const auto storage = fuzz::storeOf(bytesOf(bytes));
    fuzz::IdentityStart start(storage);
    ASSERT_EQ(start.store->switchOn(), 1);
    const std::size_t identities = start.store->getMemory().size();
    EXPECT_GT(identities, 0u);
    ASSERT_EQ(start.store->syncStore(), 1);
    fuzz::IdentityStart next(storage);
    ASSERT_EQ(next.store->switchOn(), 1);
    EXPECT_EQ(next.store->getMemory().size(), identities);
    ASSERT_TRUE(storage->exists("KELMAR-VORN.dat"));
    const Bytes written = storage->read("KELMAR-VORN.dat");
    EXPECT_NE(std::string(written.begin(), written.end()).find("memVersion=\"4.0\""), std::string::npos);
}

TEST(FuzzSeedsTest, EveryIdentitySeedLoadsIsWrittenBackAndLoadsAgain) {
    const auto seeds = seedsOf("identity");
    ASSERT_GE(seeds.size(), 4u);
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        startTwice(bytes);
    }
}

TEST(FuzzSeedsTest, AnIdentitySeedEditedAfterItsDigestLoadsOnlyWhenSealed) {
    const auto seeds = seedsOf("identity");
    const auto edited = std::find_if(seeds.begin(), seeds.end(), [](const Seed& s) { return s.first == "edited_body"; });
    ASSERT_NE(edited, seeds.end());
    std::string kept = edited->second;
    kept[0] = static_cast<char>(kept[0] | 0x80);
    fuzz::IdentityStart start(fuzz::storeOf(bytesOf(kept)));
    EXPECT_EQ(start.store->switchOn(), -1);
    EXPECT_TRUE(start.store->isStandbyMode());
}

TEST(FuzzSeedsTest, EveryBindingSeedUsesAllItsAnswersAndEndsWithAResult) {
    const auto seeds = seedsOf("binding");
    ASSERT_GE(seeds.size(), 6u);
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        const std::string_view replies = std::string_view(bytes).substr(1);
        const fuzz::BindingExchange exchange(static_cast<std::uint8_t>(bytes[0]), replies);
        EXPECT_EQ(exchange.sender->posts, fuzz::splitBlocks(replies).size());
        EXPECT_EQ(exchange.env.results.size(), 1u);
        EXPECT_EQ(exchange.env.qrShown, exchange.env.qrCleared);
    }
}

TEST(FuzzSeedsTest, ASignatureTheRigDoesNotMakeFailsTheCheck) {
    const auto seeds = seedsOf("binding");
    const auto local = std::find_if(seeds.begin(), seeds.end(), [](const Seed& s) { return s.first == "local_run"; });
    ASSERT_NE(local, seeds.end());
    const fuzz::BindingExchange exchange(static_cast<std::uint8_t>(local->second[0] | 0x08),
                                         std::string_view(local->second).substr(1));
    EXPECT_EQ(exchange.env.localRuns, 0);
    EXPECT_TRUE(exchange.env.results.empty());
    EXPECT_FALSE(exchange.env.messages.empty());
}

// Whether the launch text is taken on to the binding, and how many local
// runs it starts.
struct LaunchExpectation {
    const char* seed;
    int started;
    int localRuns;
};

TEST(FuzzSeedsTest, EveryLaunchSeedReachesTheRunOrTheBindingsEnd) {
    const LaunchExpectation table[] = {
        {"fix_code_scanned", 1, 1}, {"local_link_dev", 1, 0},   {"local_link_scanned", 1, 1},
        {"refused", 0, 0},          {"scanned_qr", 1, 1},       {"uri_binding", 1, 1},
        {"uri_binding_qr", 1, 0},   {"web_link_derived", 1, 0},
    };
    const auto seeds = seedsOf("launch");
    ASSERT_EQ(seeds.size(), std::size(table));
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const auto& [name, bytes] = seeds[i];
        SCOPED_TRACE(name);
        ASSERT_EQ(name, table[i].seed);
        const auto pick = static_cast<std::uint8_t>(bytes[0]);
        const std::string_view rest = std::string_view(bytes).substr(1);
        const std::string text(rest.substr(0, rest.find('\n')));
        fuzz::LaunchInstallation installation((pick & 0x20) != 0);
        EXPECT_EQ(installation.processor->startAuthentication(LaunchChannel::normalized(text),
                                                              fuzz::kLaunchChannels[pick % 4]),
                  table[i].started);
        EXPECT_EQ(installation.processor->localRuns, table[i].localRuns);
        installation.processor->endRun();
    }
}

}  // namespace
}  // namespace vorn
