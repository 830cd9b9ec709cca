#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "vocabulary/protocol/VornFinalActionType.h"
#include "vocabulary/client/VornInputType.h"

namespace vorn {
namespace {

TEST(VornInputTypeTest, ListShape) {
    const auto all = VornInputType::values();
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front(), VornInputType::VORN_INP_TYPE_UNKNOWN);
    EXPECT_EQ(all.back(), VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER);
}

TEST(VornInputTypeTest, ChannelCodesInOrder) {
    // The codes peers receive and the transcript signs, by ordinal.
    const std::string_view expected[] = {"",    "CML", "URI",  "DURI", "IURI", "AURI", "QR",
                                         "AQR", "IQR", "EAQR", "EIQR", "SAQR", "SAQR", "ANC",
                                         "INC", "IPN", "APN",  "LOC",  "TLS",  "GUI",  "IBR"};
    const auto all = VornInputType::values();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(std::string(all[i].name()));
        EXPECT_EQ(all[i].getValue(), expected[i]);
    }
}

TEST(VornInputTypeTest, UnknownChannelIsEmptyNotAbsent) {
    const VornInputType unknown = VornInputType::VORN_INP_TYPE_UNKNOWN;
    EXPECT_TRUE(unknown.getValue().empty());
    EXPECT_NE(unknown.getValue().data(), nullptr);
}

TEST(VornInputTypeTest, StaticQrChannelsShareTheirCode) {
    const VornInputType android = VornInputType::VORN_INP_TYPE_STATIC_ANDROID_QR_CODE;
    const VornInputType ios = VornInputType::VORN_INP_TYPE_STATIC_IOS_QR_CODE;
    EXPECT_EQ(android.getValue(), "SAQR");
    EXPECT_EQ(ios.getValue(), "SAQR");
    EXPECT_NE(android, ios);
}

TEST(VornInputTypeTest, TextFormIsTheName) {
    EXPECT_EQ(VornInputType(VornInputType::VORN_INP_TYPE_IOS_QR_CODE).toString(), "VORN_INP_TYPE_IOS_QR_CODE");
}

TEST(VornInputTypeTest, GroupsAndOlderPeerReplacement) {
    struct Row {
        VornInputType channel;
        bool qr;
        bool qrOrPush;
        VornInputType older;
    } rows[] = {
        {VornInputType::VORN_INP_TYPE_UNKNOWN, false, false, VornInputType::VORN_INP_TYPE_UNKNOWN},
        {VornInputType::VORN_INP_TYPE_URI_SCHEMA, false, false, VornInputType::VORN_INP_TYPE_URI_SCHEMA},
        {VornInputType::VORN_INP_TYPE_DESKTOP_URI_SCHEMA, false, false,
         VornInputType::VORN_INP_TYPE_DESKTOP_URI_SCHEMA},
        {VornInputType::VORN_INP_TYPE_IOS_URI_SCHEMA, false, false, VornInputType::VORN_INP_TYPE_URI_SCHEMA},
        {VornInputType::VORN_INP_TYPE_ANDROID_URI_SCHEMA, false, false, VornInputType::VORN_INP_TYPE_URI_SCHEMA},
        {VornInputType::VORN_INP_TYPE_QR_CODE, true, true, VornInputType::VORN_INP_TYPE_QR_CODE},
        {VornInputType::VORN_INP_TYPE_ANDROID_QR_CODE, true, true, VornInputType::VORN_INP_TYPE_QR_CODE},
        {VornInputType::VORN_INP_TYPE_IOS_QR_CODE, true, true, VornInputType::VORN_INP_TYPE_QR_CODE},
        // external and static QR channels are in neither group and never replaced
        {VornInputType::VORN_INP_TYPE_EXTERNAL_IOS_QR_CODE, false, false,
         VornInputType::VORN_INP_TYPE_EXTERNAL_IOS_QR_CODE},
        {VornInputType::VORN_INP_TYPE_STATIC_IOS_QR_CODE, false, false,
         VornInputType::VORN_INP_TYPE_STATIC_IOS_QR_CODE},
        {VornInputType::VORN_INP_TYPE_IOS_NATIVE, false, false, VornInputType::VORN_INP_TYPE_IOS_NATIVE},
        {VornInputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION, false, true,
         VornInputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION},
        {VornInputType::VORN_INP_TYPE_ANDROID_PUSH_NOTIFICATION, false, true,
         VornInputType::VORN_INP_TYPE_ANDROID_PUSH_NOTIFICATION},
        {VornInputType::VORN_INP_TYPE_VORN_GUI, false, false, VornInputType::VORN_INP_TYPE_VORN_GUI},
        {VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER, false, false, VornInputType::VORN_INP_TYPE_INTERNAL_BROWSER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.channel.name()));
        EXPECT_EQ(row.channel.isQrCode(), row.qr);
        EXPECT_EQ(row.channel.isQrCodeOrPush(), row.qrOrPush);
        EXPECT_EQ(row.channel.forOlderPeer(), row.older);
    }
}

TEST(VornFinalActionTypeTest, NamesInOrder) {
    const std::string_view expected[] = {"UNKNOWN",
                                         "NOTHING_TO_DO",
                                         "BACK_TO_READER",
                                         "BACK_TO_CALLER",
                                         "CLOSE_VORN",
                                         "SEND_URL_CMD",
                                         "OPEN_URL",
                                         "USE_VORN_GUI",
                                         "OPEN_INTERNAL_BROWSER",
                                         "OPEN_SECURED_INTERNAL_BROWSER",
                                         "VERSION_3_1_COMPATIBILITY",
                                         "ERROR_PROCESSOR_CONTROL"};
    ASSERT_EQ(VornFinalActionType::count(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const VornFinalActionType action(static_cast<VornFinalActionTypeId>(i));
        EXPECT_EQ(action.toString(), expected[i]);
    }
    EXPECT_EQ(VornFinalActionType(VornFinalActionType::BACK_TO_READER).toString(), "BACK_TO_READER");
    EXPECT_EQ(VornFinalActionType(VornFinalActionType::UNKNOWN).ordinal(), 0);
}

}  // namespace
}  // namespace vorn
