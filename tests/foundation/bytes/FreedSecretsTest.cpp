// A program of its own: the freed-block watch replaces the global
// allocation functions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FreedBlockWatch.h"
#include "foundation/bytes/SecretValue.h"
#include "foundation/bytes/SecureBytes.h"

namespace vorn {
namespace {

using namespace freed_watch;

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
