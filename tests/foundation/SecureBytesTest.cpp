/*
 * Checks that a SecureBytes empties what it is moved from, that a clone survives the clearing of
 * its origin, and that wipe zeroes a span in place.
 */
#include <gtest/gtest.h>

#include "foundation/SecureBytes.h"

namespace vorn {
namespace {

TEST(SecureBytesTest, TakesOverAndWipesTheSource) {
    Bytes raw{1, 2, 3};
    SecureBytes secret(std::move(raw));
    EXPECT_TRUE(raw.empty());
    ASSERT_EQ(secret.size(), 3u);
    EXPECT_EQ(secret.data()[2], 3);

    SecureBytes moved(std::move(secret));
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(moved.size(), 3u);

    // The clone is taken before the clear, so the 1 read from it afterwards shows that it has
    // storage of its own.
    SecureBytes copy = moved.clone();
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(copy.view()[0], 1);
}

TEST(SecureBytesTest, WipeZeroesInPlace) {
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    SecureBytes::wipe(std::span<std::uint8_t>(buffer));
    for (auto b : buffer) {
        EXPECT_EQ(b, 0);
    }
}

}  // namespace
}  // namespace vorn
