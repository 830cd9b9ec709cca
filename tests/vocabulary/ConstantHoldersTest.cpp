#include <gtest/gtest.h>

#include <type_traits>

#include "ConstantSetTestSupport.h"
#include "vocabulary/base/CoreConstants.h"
#include "vocabulary/base/DefType.h"
#include "vocabulary/base/DefTypeOldValue.h"
#include "vocabulary/base/MainConstants.h"
#include "vocabulary/client/SynchronizationMode.h"
#include "vocabulary/base/VOAContants.h"
#include "vocabulary/protocol/VOAVType.h"
#include "vocabulary/client/VornPlatform.h"

namespace vorn {
namespace {

using namespace constanttest;  // NOLINT: the table vocabulary of these tests

constexpr Row<VornPlatform> kPlatforms[] = {
    {VornPlatform::PLATFORM_0, chosen, absent, kNoNumber},
    {VornPlatform::PLATFORM_1, chosen, absent, kNoNumber},
    {VornPlatform::PLATFORM_2, chosen, absent, kNoNumber},
    {VornPlatform::ANDROID, fixed("ANDROID"), absent, kNoNumber},
    {VornPlatform::IOS, fixed("IOS"), absent, kNoNumber},
};
constexpr Row<SynchronizationMode> kModes[] = {
    {SynchronizationMode::SYNC_MODE_0, chosen, absent, kNoNumber},
    {SynchronizationMode::SYNC_MODE_1, chosen, absent, kNoNumber},
    {SynchronizationMode::SYNC_MODE_2, chosen, absent, kNoNumber},
};
constexpr Row<VOAVType> kVoav[] = {
    {VOAVType::UNKNOWN, fixed("UNKNOWN"), absent, -1},
    {VOAVType::VOAV_1, chosen, chosen, 0},
    {VOAVType::VOAV_2, chosen, chosen, 1},
    {VOAVType::VOAV_RS, chosen, fixed("RS"), 2},
    {VOAVType::VOAV_4, chosen, chosen, 3},
};
constexpr Row<DefType> kDef[] = {
    {DefType::UNKNOWN, fixed("UNKNOWN"), absent, -1},
};
constexpr Row<DefTypeOldValue> kDefOld[] = {
    {DefTypeOldValue::UNKNOWN, fixed("UNKNOWN"), absent, -1},
};

const bool kRegistered = constanttest::registerSet<VornPlatform>("VornPlatform", kPlatforms) &&
                         constanttest::registerSet<SynchronizationMode>("SynchronizationMode", kModes) &&
                         constanttest::registerSet<VOAVType>("VOAVType", kVoav) &&
                         constanttest::registerSet<DefType>("DefType", kDef) &&
                         constanttest::registerSet<DefTypeOldValue>("DefTypeOldValue", kDefOld);

template <class E>
concept HasValueField = requires { E::table()[0].value; };

template <class E>
void expectSmallSet(std::span<const Row<E>> rows, Text text) {
    constanttest::expectConstantSet<E>(kRegistered, rows, text);
}

TEST(ConstantHoldersTest, VornPlatform) {
    expectSmallSet<VornPlatform>(kPlatforms, Text::Name);
    EXPECT_EQ(VornPlatform::byName("IOS")->ordinal(), 4);
    EXPECT_EQ(VornPlatform::byName("ANDROID")->ordinal(), 3);
    EXPECT_EQ(nameOf(VornPlatform::byName("ios")), std::nullopt);
    EXPECT_EQ(nameOf(VornPlatform::byName("android")), std::nullopt);
}

TEST(ConstantHoldersTest, SynchronizationMode) { expectSmallSet<SynchronizationMode>(kModes, Text::Name); }

TEST(ConstantHoldersTest, VOAVType) {
    expectSmallSet<VOAVType>(kVoav, Text::Value);
    EXPECT_EQ(VOAVType(VOAVType::VOAV_RS).toString(), "RS");
    EXPECT_EQ(VOAVType(VOAVType::UNKNOWN).toString(), std::nullopt);
}

TEST(ConstantHoldersTest, DefaultSets) {
    expectSmallSet<DefType>(kDef, Text::Value);
    expectSmallSet<DefTypeOldValue>(kDefOld, Text::Name);
    EXPECT_EQ(DefType(DefType::UNKNOWN).toString(), std::nullopt);
    EXPECT_EQ(DefTypeOldValue(DefTypeOldValue::UNKNOWN).toString(), "UNKNOWN");
    // The older form has no value string field at all.
    static_assert(!HasValueField<DefTypeOldValue> && HasValueField<DefType>);
}

TEST(ConstantHoldersTest, Holders) {
    static_assert(CoreConstants::CORE_TIMEOUT == 600000);
    static_assert(std::is_same_v<decltype(CoreConstants::CORE_TIMEOUT), const std::int64_t>);
    EXPECT_EQ(CoreConstants::CORE_TIMEOUT, 600000);
    static_assert(std::is_empty_v<MainConstants> && std::is_default_constructible_v<MainConstants>);
    static_assert(std::is_empty_v<VOAContants> && std::is_default_constructible_v<VOAContants>);
    static_assert(std::is_empty_v<CoreConstants> && std::is_default_constructible_v<CoreConstants>);
}

}  // namespace
}  // namespace vorn
