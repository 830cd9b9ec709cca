#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "env/VornBuildParams.h"
#include "env/VornBuildParamsProduct.h"
#include "env/VornBuildParamsInstalled.h"

namespace vorn {
namespace {

using Getter = std::function<std::optional<std::string>(const VornBuildParams&)>;

struct NameRow {
    const char* label;
    Getter get;
    const char* device;       // in force on the device
    const char* afterSetPath; // after setDataPath("d"): "d/" + this
};

const NameRow kNames[] = {
    {"identity", &VornBuildParams::getVornFileFullName, "KELMAR-VORN.dat", "KELMAR-VORN.dat"},
    {"secondary", &VornBuildParams::getVornSecondaryFileFullName, "KELMAR-VORN.sec", "KELMAR-VORN.sec"},
    {"providers", &VornBuildParams::getVornProvidersFileFullName, "Providers.dat", "Providers-new.dat"},
    {"bookmarks", &VornBuildParams::getBookmarksFileFullName, "Boomarks.dat", "Boomarks.dat"},
    {"services", &VornBuildParams::getVornServicesFileFullName, "Services.dat", "Services.dat"},
    {"history", &VornBuildParams::getVornHistoryFileFullName, "History.dat", "History.dat"},
    {"settings", &VornBuildParams::getVornSettingsFileFullName, "Settings.dat", "Settings.dat"},
    {"global settings", &VornBuildParams::getVornGlobalSettingsFileFullName, "Global-settings.dat",
     "Global-settings.dat"},
    {"new settings", &VornBuildParams::getVornNewSettingsFileFullName, "New-settings.dat", "New-settings.dat"},
    {"sessions", &VornBuildParams::getVornSessionsFileFullName, "Sessions.dat", "Sessions.dat"},
};

TEST(VornBuildParams, DeviceValuesInForce) {
    const VornBuildParamsInstalled p;
    EXPECT_EQ(p.getDataPath(), "");
    for (const auto& row : kNames) {
        EXPECT_EQ(row.get(p), row.device) << row.label;
    }
    EXPECT_EQ(p.getVornProvidersFileFullNameOld(), std::nullopt);
    EXPECT_EQ(p.getVornMemoryRecordVersion(), "NONE");
    EXPECT_EQ(p.getVornFileDigestMethod(), "SHA-256");
    EXPECT_EQ(p.getVornSecondaryFileDelay(), 100);
    EXPECT_EQ(p.getVornSpValidityTime(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(p.getVornSpOrangeTime(), 0);
    EXPECT_EQ(p.getVornSpValidityCount(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(p.getVornSpOrangeCount(), 0);
    EXPECT_EQ(p.getVornSpSharedSecretLength(), 8);
    EXPECT_EQ(p.getVornSpAuthKeyLength(), 0);
    EXPECT_EQ(p.getVornSpReplicaKeyLength(), 8);
    EXPECT_EQ(p.getVornSpRandomStringLength(), 8);
    EXPECT_EQ(p.getVornSpAsymetricKeySize(), 112);
}

TEST(VornBuildParams, BaseAndProductLineDefaults) {
    const VornBuildParams base;
    EXPECT_EQ(base.getDataPath(), std::nullopt);
    EXPECT_EQ(base.getVornFileFullName(), std::nullopt);
    EXPECT_EQ(base.getVornMemoryRecordVersion(), std::nullopt);
    EXPECT_EQ(base.getVornFileDigestMethod(), "SHA-256");
    EXPECT_EQ(base.getVornSpOrangeTime(), 315360000);
    EXPECT_EQ(base.getVornSpOrangeCount(), 5);
    EXPECT_EQ(base.getVornSpAsymetricKeySize(), 2048);

    const VornBuildParamsProduct line;
    EXPECT_EQ(line.getDataPath(), "./data/");
    EXPECT_EQ(line.getVornFileFullName(), "./data/KELMAR-VORN.dat");
    EXPECT_EQ(line.getVornProvidersFileFullName(), "./data/Providers-new.dat");
    EXPECT_EQ(line.getVornSpAsymetricKeySize(), 112);
}

TEST(VornBuildParams, SetDataPathRebuildsEveryName) {
    struct Case {
        const char* in;
        const char* path;
    } cases[] = {
        {"d", "d/"}, {"  d \t", "d/"}, {"d/", "d/"}, {"", ""}, {"   ", ""}, {"/abs/dir", "/abs/dir/"},
    };
    for (const auto& c : cases) {
        VornBuildParamsInstalled p;
        p.setVornFileFullName(std::string("set before"));
        p.setDataPath(c.in);
        EXPECT_EQ(p.getDataPath(), c.path) << '"' << c.in << '"';
        for (const auto& row : kNames) {
            EXPECT_EQ(row.get(p), std::string(c.path) + row.afterSetPath) << row.label << " for \"" << c.in << '"';
        }
    }
}

}  // namespace
}  // namespace vorn
