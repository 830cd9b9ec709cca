#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "vocabulary/objects/VPStatus.h"
#include "vocabulary/client/VornTechnology.h"
#include "vocabulary/client/VornType.h"
#include "vocabulary/protocol/WaitMessage.h"
#include "ResultEnumTestSupport.h"

namespace vorn {
namespace {

static_assert(!testing::TakesNullPointer<WaitMessage>);

TEST(VornTypeTest, TextFormIsTheValue) {
    struct Row {
        VornType type;
        int ordinal;
        std::optional<std::string> text;
    } rows[] = {
        {VornType::UNKNOWN, 0, std::nullopt},   {VornType::VT_IOS, 1, "iOS"},
        {VornType::VT_OSX, 2, "OSX"},           {VornType::VT_ANDROID, 3, "Android"},
        {VornType::VT_WINDOWS, 4, "Windows"},   {VornType::VT_TS_WINDOWS, 5, "TsWindows"},
        {VornType::VT_UNIX, 6, "Unix"},
    };
    ASSERT_EQ(VornType::count(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type.name()));
        EXPECT_EQ(row.type.ordinal(), row.ordinal);
        EXPECT_EQ(row.type.toString(), row.text);
        EXPECT_EQ(row.type.getValue(), row.text);
    }
    EXPECT_EQ(VornType(VornType::VT_IOS).toString(), std::optional<std::string>("iOS"));
    EXPECT_EQ(VornType(VornType::VT_IOS).name(), "VT_IOS");
}

TEST(VornTechnologyTest, NameOnlyWithoutUnknown) {
    ASSERT_EQ(VornTechnology::count(), 3u);
    EXPECT_EQ(VornTechnology(VornTechnology::JAVA).ordinal(), 0);
    EXPECT_EQ(VornTechnology(VornTechnology::ANDROID).ordinal(), 1);
    EXPECT_EQ(VornTechnology(VornTechnology::CN1).ordinal(), 2);
    EXPECT_EQ(VornTechnology(VornTechnology::CN1).toString(), "CN1");
}

TEST(VPStatusTest, ValuesKeepTheirCaseAndTextFormIsTheName) {
    struct Row {
        VPStatus status;
        std::optional<std::string_view> value;
        std::string_view name;
    } rows[] = {
        {VPStatus::VP_STATUS_UNKNOWN, std::nullopt, "VP_STATUS_UNKNOWN"},
        {VPStatus::VP_STATUS_ACTIVE, "active", "VP_STATUS_ACTIVE"},
        {VPStatus::VP_STATUS_QR_REFUSED, "QRrefused", "VP_STATUS_QR_REFUSED"},
        {VPStatus::VP_STATUS_NO_ACTION, "NoAction", "VP_STATUS_NO_ACTION"},
        {VPStatus::VP_STATUS_ERROR, "error", "VP_STATUS_ERROR"},
    };
    ASSERT_EQ(VPStatus::count(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(row.status.getValue(), row.value);
        EXPECT_EQ(row.status.toString(), row.name);
    }
}

TEST(WaitMessageTest, ShapeAndTextForm) {
    const auto all = WaitMessage::values();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.front(), WaitMessage::WAIT_MESSAGE_UNKNOWN);
    EXPECT_EQ(all.back(), WaitMessage::WAIT_MESSAGE_XW);
    EXPECT_EQ(all.back().toString(), std::optional<std::string>("XW"));
    EXPECT_FALSE(all.front().toString().has_value());
    EXPECT_FALSE(all.front().getValue().has_value());
    testing::expectEveryValueMapsBack<WaitMessage>([](WaitMessage c) { return c.getValue(); });
}

TEST(WaitMessageTest, CreateCases) {
    struct Row {
        const char* name;
        std::optional<std::string_view> text;
        WaitMessage expected;
    } rows[] = {
        {"upper", "XW", WaitMessage::WAIT_MESSAGE_XW},
        {"lower", "xw", WaitMessage::WAIT_MESSAGE_XW},
        {"mixed", "xW", WaitMessage::WAIT_MESSAGE_XW},
        {"absent", std::nullopt, WaitMessage::WAIT_MESSAGE_UNKNOWN},
        {"empty", "", WaitMessage::WAIT_MESSAGE_UNKNOWN},
        {"constant name", "WAIT_MESSAGE_XW", WaitMessage::WAIT_MESSAGE_UNKNOWN},
        {"blank kept", " XW", WaitMessage::WAIT_MESSAGE_UNKNOWN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WaitMessage::create(row.text), row.expected);
    }
}

}  // namespace
}  // namespace vorn
