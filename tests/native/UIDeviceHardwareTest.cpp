/*
 * Checks how a machine identifier becomes a display model, and where the machine string itself
 * comes from. The first test runs a table of pairs; the second rewrites one temporary file between
 * calls, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempDirectory.h"
#include "native/UIDeviceHardware.h"

namespace vorn {
namespace {

TEST(UIDeviceHardware, ModelNamesByExactIdentifier) {
    const struct {
        const char* id;
        const char* model;
    } cases[] = {
        {"iPad2,4", "iPad 2 (WiFi)"},   // shares a row with iPad2,1
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,5", "iPad Mini (WiFi)"},
        {"iPad7,5", "iPad (6th Gen)"},
        {"iPad7,6", "iPad (6th Gen)"},
        {"iPad7,11", "iPad 7th Gen 10.2-inch (WiFi)"},  // not taken by the prefix iPad7,1
        {"iPad7,1", "iPad Pro 12.9 (2nd Gen)"},
        {"iPhone3,3", "Verizon iPhone 4"},
        {"iPhone11,6", "iPhone XS MAX"},
        {"iPhone12,5", "iPhone 11 Pro Max"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPad11,4", "iPad Air 3rd Gen"},
        {"x86_64", "Simulator"},
        {"i386", "Simulator"},
        {"iPhone13,2", "iPhone13,2"},  // unknown: unchanged
        {"iphone7,2", "iphone7,2"},    // letter case counts
        {"iPhone7,2 ", "iPhone7,2 "},
        {"", ""},
        {"ThinkPad X1", "ThinkPad X1"},
    };
    for (const auto& c : cases) {
        // The identifier is streamed into the message because every row fails on this same line.
        EXPECT_EQ(UIDeviceHardware::platformString(c.id), c.model) << c.id;
    }
}

TEST(UIDeviceHardware, TheMachineIsTheFirmwaresProductNameElseTheKernelsMachine) {
    test::TempDirectory dir;
    const std::string file = dir.path() + "/product_name";
    // The temporary stream closes at the end of its statement, so the text is on disk before
    // platform() reads it.
    std::ofstream(file) << "  Virtual Desk 3\n";
    EXPECT_EQ(UIDeviceHardware::platform(file), "Virtual Desk 3");
    std::ofstream(file) << " \n";
    // With position 0, rfind can match only at the start, so 0 means the prefix is there.
    EXPECT_EQ(UIDeviceHardware::platform(file).rfind("Linux ", 0), 0u);
    const std::string machine = UIDeviceHardware::platform(dir.path() + "/missing");
    EXPECT_EQ(machine.rfind("Linux ", 0), 0u) << machine;
    // "Linux " has six characters, so a larger size proves that something follows it.
    EXPECT_GT(machine.size(), 6u);
}

}  // namespace
}  // namespace vorn
