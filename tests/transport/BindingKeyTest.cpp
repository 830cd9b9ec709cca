// The binding's key pair is made in the background from power-on: every
// reader, on any thread, waits for the same pair, and a later power-on puts
// a new pair in its place for every request after it.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <thread>
#include <vector>

#include "crypto/CryptoAdapter.h"
#include "transport/VornProxyBindingControl.h"

namespace vorn {
namespace {

std::vector<Bytes> readOnThreads(int count) {
    std::vector<Bytes> seen(static_cast<std::size_t>(count));
    std::vector<std::thread> readers;
    for (int i = 0; i < count; ++i) {
        readers.emplace_back([&seen, i] { seen[static_cast<std::size_t>(i)] = VornProxyBindingControl::getEncodedPublicKey(); });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    return seen;
}

TEST(BindingKeyTest, EveryReaderWaitsForTheOnePairOfTheLastPowerOn) {
    VornProxyBindingControl::powerOn();
    EXPECT_TRUE(VornProxyBindingControl::isPoweredOn()) << "at once, while the pair is being made";
    const std::vector<Bytes> first = readOnThreads(4);
    for (const Bytes& key : first) {
        EXPECT_EQ(key, first.front());
    }
    const EvpPkey decoded = CryptoAdapter::decodePublicKey(first.front(), "RSA");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(EVP_PKEY_get_bits(decoded.get()), 1024);
    EXPECT_EQ(VornProxyBindingControl::getEncodedPublicKey(), first.front()) << "the pair is kept";

    VornProxyBindingControl::powerOn();
    const std::vector<Bytes> second = readOnThreads(4);
    for (const Bytes& key : second) {
        EXPECT_EQ(key, second.front());
    }
    EXPECT_NE(second.front(), first.front());
}

}  // namespace
}  // namespace vorn
