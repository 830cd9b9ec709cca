/*
 * Checks when a local factor entered earlier can be used again. A test fills a buffer with a
 * secret or a biometric pass, may confirm it or mark it multi-use, and then getTmpLocalFactor
 * returns either an exchange or nothing. A confirmed secret is bound to the buffer time counted
 * from its time stamp, while a multi-use one is not. refreshLf can move that stamp forward, and
 * resetLocalFactorSecret drops the secret together with both marks. The tests run on a clock they
 * set themselves, so ages are exact to the millisecond.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/factors/VornLocalFactorTemporaryBaseRecord.h"

namespace vorn {
namespace {

using test::ClockScope;
using Tech = LocalFactorTechnology;
using Buffer = VornLocalFactorTemporaryBaseRecord;

// The clock and the stamps count milliseconds while the buffer time counts seconds, so 300 here
// stands for 300000 on the clock.
constexpr std::int64_t t0 = 1'600'000'000'000;
constexpr std::int32_t kBuffer = 300;  // seconds
const Bytes kSecret{0xC0, 0xDE};

// The two overloads let one comparison work on a secret view and on optional bytes. Both
// dereference without a check, so a caller must know that a secret is present.
Bytes bytesOf(const Buffer::SecretView& view) { return Bytes(view->begin(), view->end()); }
Bytes bytesOf(const OptBytes& secret) { return *secret; }

TEST(LocalFactorBuffer, TheReuseDecision) {
    // NOTHING means that no exchange comes back. EMPTY means that one does come back, but without
    // a secret and with the return code still unknown.
    enum class Want { NOTHING, SECRET, BIOMETRIC, EMPTY };
    struct Case {
        std::string name;
        std::function<void(Buffer&)> setup;  // at t0
        std::int64_t askedAt;
        Want want;
    };
    auto entered = [](Tech tech, LocalFactorIndex kind) {
        return [tech, kind](Buffer& b) { b.setLocalFactorSecret(kSecret, tech, kind); };
    };
    const auto pk = Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD;
    const auto pf = LocalFactorIndex::PERSONAL_FACTOR;
    const auto cf = LocalFactorIndex::COMFORT_FACTOR;
    const std::vector<Case> cases = {
        {"fresh", [](Buffer&) {}, t0, Want::NOTHING},
        {"confirmed, at the end of the buffer time",
         [&](Buffer& b) {
             // The limit is inclusive: at an age of exactly 300000 ms the secret is still handed
             // out, and the next row shows that 300001 ms is too old.
             entered(pk, pf)(b);
             b.confirmLf();
         },
         t0 + kBuffer * 1000LL, Want::SECRET},
        {"confirmed, one millisecond later",
         [&](Buffer& b) {
             entered(pk, pf)(b);
             b.confirmLf();
         },
         t0 + kBuffer * 1000LL + 1, Want::NOTHING},
        {"entered, not confirmed", entered(pk, pf), t0, Want::NOTHING},
        {"entered, not confirmed, multi-use",
         [&](Buffer& b) {
             entered(pk, pf)(b);
             // Multi-use replaces both other conditions: the entry was not confirmed, and the
             // request comes 86400000 ms, or 24 hours, later, far beyond the 300 s.
             b.setMultiUse(true);
         },
         t0 + 86400000, Want::SECRET},
        {"a null secret leaves the buffered one",
         [&](Buffer& b) {
             entered(pk, pf)(b);
             b.confirmLf();
             // The call is ignored as a whole. The expected result still carries the picture
             // keyboard and the personal kind, not the device and comfort kind passed here.
             b.setLocalFactorSecret(std::nullopt, Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, cf);
         },
         t0, Want::SECRET},
        {"face passed, within the time, not multi-use",
         [](Buffer& b) { b.setBiometricLocalFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID); }, t0, Want::NOTHING},
        {"face passed, multi-use",
         [](Buffer& b) {
             b.setBiometricLocalFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FACE_ID);
             // A biometric pass leaves no secret to hand out, so multi-use alone makes it
             // reusable; the row before gets nothing even at age zero.
             b.setMultiUse(true);
         },
         t0 + 86400000, Want::BIOMETRIC},
        {"touch passed, multi-use",
         [](Buffer& b) {
             b.setBiometricLocalFactor(Tech::LOCAL_FACTOR_TECHNOLOGY_FINGERPRINT_TOUCH_ID);
             b.setMultiUse(true);
         },
         t0, Want::BIOMETRIC},
        {"a comfort device without secret, multi-use",
         [&](Buffer& b) {
             entered(Tech::LOCAL_FACTOR_TECHNOLOGY_BT_DEVICE, cf)(b);
             b.resetLocalFactorSecret();
             // The mark has to be set after the reset, because the reset clears it. Technology and
             // kind outlive the reset, and they are what separates this row from the next one.
             b.setMultiUse(true);
         },
         t0, Want::NOTHING},
        {"a personal kind without secret, multi-use",
         [&](Buffer& b) {
             entered(Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN, pf)(b);
             b.resetLocalFactorSecret();
             b.setMultiUse(true);
         },
         t0, Want::EMPTY},
        {"reset after a confirmed entry",
         [&](Buffer& b) {
             entered(pk, pf)(b);
             b.confirmLf();
             b.setMultiUse(true);
             b.resetLocalFactorSecret();
         },
         t0, Want::NOTHING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is fixed at t0 before the buffer is filled, so that the entry is stamped with
        // t0. It moves to the time of the request only after the setup.
        ClockScope clock(t0);
        Buffer buffer;
        c.setup(buffer);
        clock.clock().set(c.askedAt);
        const auto exchange = buffer.getTmpLocalFactor(kBuffer);
        switch (c.want) {
            case Want::NOTHING: EXPECT_FALSE(exchange); break;
            case Want::SECRET:
                ASSERT_TRUE(exchange);
                EXPECT_EQ(exchange->getReturnCode(), VornReturnCode::VORN_RC_OK);
                ASSERT_TRUE(exchange->getLocalFactorSecret());
                EXPECT_EQ(bytesOf(exchange->getLocalFactorSecret()), kSecret);
                // These two checks also show that technology and kind travel with the secret into
                // the exchange.
                EXPECT_EQ(exchange->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
                EXPECT_EQ(exchange->getLfType(), LocalFactorIndex::PERSONAL_FACTOR);
                break;
            case Want::BIOMETRIC:
                ASSERT_TRUE(exchange);
                EXPECT_EQ(exchange->getReturnCode(), VornReturnCode::VORN_RC_OK);
                EXPECT_TRUE(exchange->isBioVerificationOk());
                EXPECT_FALSE(exchange->getLocalFactorSecret());
                // The setup passes only a technology, so the comfort kind comes from the buffer
                // itself.
                EXPECT_EQ(exchange->getLfType(), LocalFactorIndex::COMFORT_FACTOR);
                break;
            case Want::EMPTY:
                ASSERT_TRUE(exchange);
                EXPECT_EQ(exchange->getReturnCode(), VornReturnCode::VORN_RC_UNKNOWN);
                EXPECT_FALSE(exchange->getLocalFactorSecret());
                EXPECT_EQ(exchange->getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_UNKNOWN);
                break;
        }
    }
}

// Sliding means that the stamp becomes the current time: at 100 s it moves from t0 to t0 + 100000.
// At 400 s the 300 s have passed, and a refresh must not bring the entry back to life.
TEST(LocalFactorBuffer, ARefreshSlidesOnlyABufferThatHasNotRunOut) {
    struct Case {
        std::string name;
        bool refresh;
        std::int64_t age;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"100 s old", true, 100000, true},
        {"400 s old", true, 400000, false},
        {"refresh not allowed", false, 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockScope clock(t0);
        Buffer buffer;
        buffer.setLocalFactorSecret(kSecret, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                    LocalFactorIndex::PERSONAL_FACTOR);
        buffer.confirmLf();
        clock.clock().set(t0 + c.age);
        buffer.refreshLf(c.refresh, kBuffer);
        EXPECT_EQ(buffer.getLocalFactorTimeStamp(), c.moved ? t0 + c.age : t0);
    }
}

TEST(LocalFactorBuffer, KeepsItsOwnCopyAndForgetsItOnReset) {
    ClockScope clock(t0);
    Buffer buffer;
    Bytes secret = kSecret;
    buffer.setLocalFactorSecret(secret, Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD,
                                LocalFactorIndex::PERSONAL_FACTOR);
    secret[0] = 0;
    EXPECT_EQ(bytesOf(buffer.getLocalFactorSecret()), kSecret);
    buffer.confirmLf();
    buffer.setMultiUse(true);
    buffer.resetLocalFactorSecret();
    EXPECT_FALSE(buffer.getLocalFactorSecret());
    EXPECT_FALSE(buffer.isConfirmed());
    EXPECT_FALSE(buffer.isMultiUse());
    EXPECT_EQ(buffer.getLocalFactorTimeStamp(), Buffer::UNSET_TIME);
    // What was used last stays known after a reset; only the secret, its stamp and the two marks
    // go.
    EXPECT_EQ(buffer.getLocalFactorTechnologyIndex(), Tech::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
    EXPECT_EQ(buffer.getLfType(), LocalFactorIndex::PERSONAL_FACTOR);
}

}  // namespace
}  // namespace vorn
