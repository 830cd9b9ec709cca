// A program of its own: it replaces the global allocation functions, so
// that every block given back is looked at, while a test watches, for a
// marker written into a secret before the block goes.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "foundation/bytes/SecretValue.h"
#include "foundation/bytes/SecureBytes.h"

namespace {

constexpr std::size_t kMarkerSize = 16;
// Two markers: the secret a slot held and the one it takes.
constexpr std::uint8_t kOld[kMarkerSize] = {0xC3, 0x5A, 0x17, 0xE9, 0x42, 0x0D, 0xB8, 0x6F,
                                            0x91, 0x2E, 0xD4, 0x7B, 0x08, 0xA6, 0x3C, 0xF5};
constexpr std::uint8_t kNew[kMarkerSize] = {0x5C, 0xA5, 0x71, 0x9E, 0x24, 0xD0, 0x8B, 0xF6,
                                            0x19, 0xE2, 0x4D, 0xB7, 0x80, 0x6A, 0xC3, 0x5F};

std::atomic<bool> watching{false};
std::atomic<int> freedWithOld{0};
std::atomic<int> freedWithNew{0};

bool holds(const void* block, std::size_t size, const std::uint8_t* marker) {
    return size >= kMarkerSize && memmem(block, size, marker, kMarkerSize) != nullptr;
}

void look(void* block, std::size_t size) noexcept {
    if (block == nullptr || !watching.load()) {
        return;
    }
    freedWithOld += holds(block, size, kOld) ? 1 : 0;
    freedWithNew += holds(block, size, kNew) ? 1 : 0;
}

void* take(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void give(void* block) noexcept {
    if (block != nullptr) {
        look(block, malloc_usable_size(block));
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void operator delete(void* block) noexcept { give(block); }
void operator delete[](void* block) noexcept { give(block); }
void operator delete(void* block, std::size_t) noexcept { give(block); }
void operator delete[](void* block, std::size_t) noexcept { give(block); }

namespace vorn {
namespace {

// A secret of the marker and `padding` bytes more, made in one buffer.
vorn::Bytes marker(const std::uint8_t* bytes, std::size_t padding = 0) {
    vorn::Bytes out;
    out.reserve(kMarkerSize + padding);
    out.assign(bytes, bytes + kMarkerSize);
    out.resize(kMarkerSize + padding, 0x01);
    return out;
}

// Counts the freed blocks that still held a marker while it lives.
class FreedSecrets : public ::testing::Test {
protected:
    FreedSecrets() {
        freedWithOld = 0;
        freedWithNew = 0;
        watching = true;
    }
    ~FreedSecrets() override { watching = false; }
};

TEST_F(FreedSecrets, TheWatchSeesABlockFreedUnwiped) {
    { vorn::Bytes plain = marker(kOld); }
    EXPECT_EQ(freedWithOld.load(), 1);
}

TEST_F(FreedSecrets, ASecretsBufferIsWipedBeforeItIsFreed) {
    { SecureBytes secret(marker(kOld)); }
    {
        SecureBytes held(marker(kOld));
        held = SecureBytes(marker(kNew));  // the old secret goes
        held.clear();
    }
    {
        SecureBytes from(marker(kOld));
        SecureBytes to(std::move(from));
    }
    { SecretValue<OptBytes> value(marker(kOld)); }
    {
        SecretValue<OptBytes> value(marker(kOld));
        value = SecretValue<OptBytes>(marker(kNew));
        value.wipe();
    }
    EXPECT_EQ(freedWithOld.load(), 0);
    EXPECT_EQ(freedWithNew.load(), 0);
}

// A key taken into a slot that holds one: neither the old key nor the copy
// it was handed in is given back with its bytes, whether the new key fits
// the slot's buffer or needs a larger one.
TEST_F(FreedSecrets, AKeyReplacedInItsSlotLeavesNeitherKeyInAFreedBlock) {
    struct Row {
        const char* name;
        std::size_t newPadding;
        bool none;
    } rows[] = {
        {"the same size", 0, false},
        {"larger", 4096, false},
        {"none", 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freedWithOld = 0;
        freedWithNew = 0;
        {
            OptBytes slot = marker(kOld);
            SecureBytes::replace(slot, row.none ? OptBytes() : OptBytes(marker(kNew, row.newPadding)));
            EXPECT_EQ(slot.has_value(), !row.none);
            if (slot) {
                SecureBytes::wipe(*slot);
            }
        }
        EXPECT_EQ(freedWithOld.load(), 0);
        EXPECT_EQ(freedWithNew.load(), 0);
    }
}

}  // namespace
}  // namespace vorn
