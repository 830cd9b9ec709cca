#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bytes/SecretText.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/bytes/SecureBytes.h"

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

    SecureBytes copy = moved.clone();
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(copy.view()[0], 1);
}

// The bytes a buffer held, read where they stood: the buffer stays allocated
// (within its capacity) after a wipe, so a missed wipe shows as the old bytes.
std::vector<std::uint8_t> leftAt(const std::uint8_t* where, std::size_t count) {
    return std::vector<std::uint8_t>(where, where + count);
}

TEST(SecureBytesTest, TheSourceAndAClearedSecretAreZeroedWhereTheyStood) {
    Bytes raw{7, 8, 9, 10};
    const std::uint8_t* source = raw.data();
    SecureBytes secret(std::move(raw));
    ASSERT_GE(raw.capacity(), 4u);  // the source keeps its buffer, wiped
    EXPECT_EQ(leftAt(source, 4), std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(secret.view().begin(), secret.view().end()),
              (std::vector<std::uint8_t>{7, 8, 9, 10}));

    const std::uint8_t* held = secret.data();
    secret.clear();
    EXPECT_EQ(leftAt(held, 4), std::vector<std::uint8_t>(4, 0));

    Bytes plain{5, 6, 7};
    const std::uint8_t* kept = plain.data();
    SecureBytes::wipe(plain);
    EXPECT_TRUE(plain.empty());
    EXPECT_EQ(leftAt(kept, 3), std::vector<std::uint8_t>(3, 0));

    // A text's whole buffer goes, also what lies past its current length.
    std::string code(40, 'x');
    code.resize(4);
    const char* text = code.data();
    const std::size_t capacity = code.capacity();
    SecureBytes::wipe(code);
    EXPECT_TRUE(code.empty());
    EXPECT_EQ(std::string(text, text + capacity), std::string(capacity, '\0'));
}

// A secret text takes a string and wipes it where it stood; a wipe zeroes
// its own buffer where it stands (the buffer stays its own), and a move
// leaves the source empty.
TEST(SecretTextTest, TheSourceAndAWipedTextAreZeroedWhereTheyStood) {
    std::string given = "kelmar://callback?bindingKey=AQIDBAUGBwgJ";
    const char* source = given.data();
    const std::size_t capacity = given.capacity();
    SecretText text(std::move(given));
    EXPECT_EQ(text.view(), "kelmar://callback?bindingKey=AQIDBAUGBwgJ");
    EXPECT_EQ(std::string(source, source + capacity), std::string(capacity, '\0'));

    SecretText moved(std::move(text));
    EXPECT_TRUE(text.empty());
    const std::string_view held = moved.view();
    moved.wipe();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(std::string(held.data(), held.size()), std::string(held.size(), '\0'));
}

// A secret field goes with its holder: a move leaves the source without it,
// a wipe empties it, and a copy holds its own.
TEST(SecretValueTest, MovedWipedAndCopied) {
    SecretValue<std::optional<std::string>> name(std::string("https://shop.example/?authKey=CQkJCQkJCQkJCQkJ"));
    SecretValue<std::optional<std::string>> copy = name;
    SecretValue<std::optional<std::string>> moved = std::move(name);
    EXPECT_FALSE(name.get());
    moved.wipe();
    EXPECT_FALSE(moved.get());
    EXPECT_EQ(copy.get(), std::optional<std::string>("https://shop.example/?authKey=CQkJCQkJCQkJCQkJ"));
    SecretValue<OptBytes> key = Bytes{1, 2};
    key = Bytes{3};
    EXPECT_EQ(key.get(), OptBytes(Bytes{3}));
}

// A replaced secret: the slot's buffer holds the new value and none of the
// old bytes; a value that does not fit gets a buffer of its own.
TEST(SecureBytesTest, AReplacedSecretLeavesNoByteWhereItStood) {
    OptBytes slot = Bytes(8, 0xA5);
    const std::uint8_t* where = slot->data();
    SecureBytes::replace(slot, Bytes{1, 2, 3});
    ASSERT_EQ(slot, OptBytes(Bytes{1, 2, 3}));
    ASSERT_EQ(slot->data(), where) << "the old secret's buffer went without being seen wiped";
    EXPECT_EQ(leftAt(where, 8), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));

    SecureBytes::replace(slot, Bytes(64, 7));
    EXPECT_EQ(slot, OptBytes(Bytes(64, 7)));
    SecureBytes::replace(slot, std::nullopt);
    EXPECT_FALSE(slot);
    SecureBytes::replace(slot, Bytes{9});
    EXPECT_EQ(slot, OptBytes(Bytes{9}));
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
