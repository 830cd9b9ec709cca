#include <gtest/gtest.h>

#include "app/launch/LaunchChannel.h"

namespace vorn {
namespace {

using InputType = VornInputType;

TEST(LaunchChannel, FromTheFlags) {
    struct Row {
        const char* text;
        bool scanned;
        InputType channel;
    };
    const Row rows[] = {
        {"kelmar://callback?authId=QUJD", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},
        {"kelmar://callback?authId=QUJD", true, InputType::VORN_INP_TYPE_IOS_QR_CODE},
        // An explicit channel wins over the scan, and a later test over an earlier one.
        {"kelmar://callback?authId=QUJD&type=app", true, InputType::VORN_INP_TYPE_IOS_NATIVE},
        {"kelmar://callback?authId=QUJD&type=qr&type=web", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},
        {"kelmar://callback?authId=QUJD&type=web&type=qr", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},
        {"kelmar://callback?x=1&type=qr", false, InputType::VORN_INP_TYPE_IOS_QR_CODE},
        {"kelmar://callback?x=1&type=qr&push=1", false, InputType::VORN_INP_TYPE_IOS_QR_CODE},
        // Without one: push, then the native flag.
        {"kelmar://callback?x=1&eqr=1&push=1", true, InputType::VORN_INP_TYPE_IOS_PUSH_NOTIFICATION},
        {"kelmar://callback?x=1&eqr=1", true, InputType::VORN_INP_TYPE_IOS_NATIVE},
        // A flag at the very start does not count.
        {"&type=app", false, InputType::VORN_INP_TYPE_IOS_URI_SCHEMA},
        {"x&type=app", false, InputType::VORN_INP_TYPE_IOS_NATIVE},
        {"", true, InputType::VORN_INP_TYPE_IOS_QR_CODE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(LaunchChannel::of(row.text, row.scanned), row.channel);
    }
}

TEST(LaunchChannel, TheTextAsTheProcessorTakesIt) {
    EXPECT_EQ(LaunchChannel::normalized("  kelmar://callback?x=1 \n"), "kelmar://callback?x=1");
    EXPECT_EQ(LaunchChannel::normalized("kelmar-dev://callback?r=kelmar-dev://x"), "kelmar://callback?r=kelmar://x");
    // Only a text that begins with the development scheme is rewritten.
    EXPECT_EQ(LaunchChannel::normalized("https://h/p?r=kelmar-dev://x"), "https://h/p?r=kelmar-dev://x");
    EXPECT_EQ(LaunchChannel::normalized(" \t "), "");
}

}  // namespace
}  // namespace vorn
