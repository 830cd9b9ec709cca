/*
 * Checks the identifiers a Linux device reports, its build and model texts, and the two entropy
 * seeds fed from the device. How long an identifier lives can only be seen across processes, so
 * the test program runs itself as a child, passes it a storage directory through an environment
 * variable and reads the printed identifiers back through a pipe. The seed cases register a device
 * in the process-wide lookup, so their fixture resets that state around each test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FakeMotionSensor.h"
#include "TempDirectory.h"
#include "crypto/entropy/EntropySeed.h"
#include "native/CoreMotionSeed.h"
#include "native/LinuxDeviceManager.h"
#include "native/SessionIDUpdateSeed.h"
#include "platform/devices/DeviceManager.h"
#include "platform/storage/DirectoryStorage.h"
#include "platform/devices/LocalDeviceManager.h"
#include "platform/storage/MemoryStorage.h"
#include "platform/interfaces/NativeLookup.h"

namespace vorn {
namespace {

// Carries the storage directory from the parent test to its child. In an ordinary run it is unset,
// and the child's test skips itself.
constexpr const char* CHILD_DIR = "VORN_TEST_DEVICE_DIR";

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Run by the test below in processes of its own: prints the identifiers.
TEST(DeviceIdentityChild, PrintsTheIdentifiers) {
    const char* dir = std::getenv(CHILD_DIR);
    if (dir == nullptr) {
        GTEST_SKIP() << "only as a child of DeviceIdentity.TheIdentifierOutlivesTheProcessTheSessionOneDoesNot";
    }
    LinuxDeviceManager device(std::make_shared<DirectoryStorage>(dir));
    // The "ids " in front lets the parent find this line among the test framework's own output.
    std::printf("ids %s %s\n", device.getUUID().c_str(), device.getSessionID().c_str());
}

// Runs this same program again with only the child test selected and returns the permanent and the
// session identifier it printed. Both are empty when the child cannot be started or prints no
// identifiers.
std::pair<std::string, std::string> idsOfAChild(const std::string& dir) {
    ::setenv(CHILD_DIR, dir.c_str(), 1);
    // The process number is spelled out because popen runs the command through a shell, where
    // /proc/self would mean the shell and not this program.
    const std::string command = "/proc/" + std::to_string(::getpid()) +
                                "/exe --gtest_filter=DeviceIdentityChild.PrintsTheIdentifiers 2>/dev/null";
    // The child gets its copy of the environment here, so the variable can be removed right
    // afterwards and does not reach later tests.
    FILE* child = ::popen(command.c_str(), "r");
    ::unsetenv(CHILD_DIR);
    if (child == nullptr) {
        return {};
    }
    std::string out;
    char buffer[256];
    // fgets returns at most 255 characters at a time; appending the pieces puts longer lines
    // together again. Reading goes on to the end of the output, which comes when the child is
    // done.
    while (std::fgets(buffer, sizeof buffer, child) != nullptr) {
        out += buffer;
    }
    ::pclose(child);
    const auto at = out.find("ids ");
    if (at == std::string::npos) {
        return {};
    }
    std::istringstream line(out.substr(at + 4));
    std::string uuid;
    std::string session;
    line >> uuid >> session;
    return {uuid, session};
}

TEST(DeviceIdentity, TheIdentifierOutlivesTheProcessTheSessionOneDoesNot) {
    test::TempDirectory dir;
    // Both children get the same directory, one after the other: the second must find the
    // identifier the first one stored, yet make a session identifier of its own.
    const auto [firstUuid, firstSession] = idsOfAChild(dir.path());
    const auto [secondUuid, secondSession] = idsOfAChild(dir.path());
    EXPECT_TRUE(LocalDeviceManager::isValidId(firstUuid)) << firstUuid;
    EXPECT_TRUE(LocalDeviceManager::isValidId(firstSession)) << firstSession;
    EXPECT_EQ(secondUuid, firstUuid);
    EXPECT_TRUE(LocalDeviceManager::isValidId(secondSession)) << secondSession;
    EXPECT_NE(secondSession, firstSession);
    EXPECT_NE(firstSession, firstUuid);

    // One entry, private to the user.
    const std::string file = dir.path() + "/" + DirectoryStorage::fileNameOf(LocalDeviceManager::DEVICE_ID_ENTRY);
    struct stat info {};
    // An assertion, since the mode and size below mean nothing if stat failed.
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: reading and writing for the
    // owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST(DeviceIdentity, OneSessionIdentifierWithinTheProcess) {
    // Two devices with separate storages in one process: the session identifier belongs to the
    // process and is shared, while the permanent one comes from each storage and differs.
    LinuxDeviceManager first(std::make_shared<MemoryStorage>());
    LinuxDeviceManager second(std::make_shared<MemoryStorage>());
    EXPECT_EQ(first.getSessionID(), second.getSessionID());
    EXPECT_TRUE(LocalDeviceManager::isValidId(first.getSessionID()));
    EXPECT_NE(first.getUUID(), second.getUUID());  // two installations
    EXPECT_EQ(first.getUUID(), first.getUUID());
}

TEST(DeviceIdentity, BuildTextsModelAndName) {
    test::TempDirectory dir;
    LinuxDeviceManager::Settings settings;
    settings.buildVersion = "6.1";
    settings.buildNumber = "42";
    // Names a file that is never created, so the model text has to be made without a product name
    // and must still begin with "Linux ".
    settings.productNameFile = dir.path() + "/none";
    LinuxDeviceManager device(std::make_shared<MemoryStorage>(), settings);
    EXPECT_EQ(device.getBuildVersion(), "6.1");
    EXPECT_EQ(device.getBuildNumber(), "42");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with".
    EXPECT_EQ(device.getCurrentDeviceModel().rfind("Linux ", 0), 0u);
    EXPECT_TRUE(device.isSupported());
    LinuxDeviceManager defaults(std::make_shared<MemoryStorage>());
    EXPECT_EQ(defaults.getBuildVersion(), LinuxDeviceManager::defaultBuildVersion());
    EXPECT_FALSE(defaults.getBuildVersion().empty());
    EXPECT_FALSE(defaults.getBuildNumber().empty());
}

TEST(DeviceIdentity, BackupExclusionAnswersWhetherTheStoredFileExists) {
    auto storage = std::make_shared<MemoryStorage>();
    storage->write("Providers.dat", Bytes{1});
    LinuxDeviceManager device(storage);
    // The part after "/cn1storage/" is taken as the name of a storage entry. An empty name, an
    // entry that is not stored and a path under another directory are all answered with false.
    EXPECT_TRUE(device.addSkipBackupAttributeToItemAtPath("/cn1storage/Providers.dat"));
    EXPECT_FALSE(device.addSkipBackupAttributeToItemAtPath("/cn1storage/History.dat"));
    EXPECT_FALSE(device.addSkipBackupAttributeToItemAtPath("/cn1storage/"));
    EXPECT_FALSE(device.addSkipBackupAttributeToItemAtPath("/elsewhere/Providers.dat"));
    EXPECT_FALSE(storage->exists("History.dat"));  // never creates one
}

class DeviceSeeds : public ::testing::Test {
protected:
    // The registered interface and the device manager's native side are shared by the whole
    // process. They are reset before each test as well as after it, so a device left by another
    // test in this program cannot leak in.
    void SetUp() override {
        NativeLookup::clear();
        DeviceManager::forgetNative();
    }
    void TearDown() override {
        NativeLookup::clear();
        DeviceManager::forgetNative();
    }
};

TEST_F(DeviceSeeds, WithoutADeviceSideBothAreEmpty) {
    EXPECT_TRUE(SessionIDUpdateSeed().onUpdate().empty());
    EXPECT_TRUE(CoreMotionSeed().onUpdate().empty());
}

TEST_F(DeviceSeeds, TheSessionIdentifierAndOneDrainOfTheMotionSamples) {
    auto sensor = std::make_shared<test::FakeMotionSensor>();
    LinuxDeviceManager::Settings settings;
    settings.motionSensor = sensor;
    auto device = std::make_shared<LinuxDeviceManager>(std::make_shared<MemoryStorage>(), settings);
    // The lambda holds its own shared pointer, so the device stays alive while registered, and
    // each lookup gets the same one.
    NativeLookup::registerInterface(DeviceManager::NAME, [device] { return device; });
    EXPECT_EQ(sensor->starts, 1);  // sampling runs from the first use
    ASSERT_TRUE(sensor->emit(0.5, -1, 0.25));
    EXPECT_EQ(text(SessionIDUpdateSeed().onUpdate()), LinuxDeviceManager::processSessionId());
    // The three axes are written one after another with no separator: 0.5, -1 and 0.25 become
    // "0.5-10.25".
    EXPECT_EQ(text(CoreMotionSeed().onUpdate()), "0.5-10.25");
    // Taking the samples also stopped the sensor, so this reading finds no receiver, and the next
    // drain is empty.
    EXPECT_FALSE(sensor->emit(2, 2, 2));
    EXPECT_EQ(text(CoreMotionSeed().onUpdate()), "");
    // Back in the foreground, sampling starts again.
    DeviceManager::get()->initMotionData();
    // This reading is delivered, but the stop that follows discards it: the seed is empty although
    // a sample had arrived.
    ASSERT_TRUE(sensor->emit(3, 0, 0));
    DeviceManager::get()->stopMotionData();
    EXPECT_EQ(text(CoreMotionSeed().onUpdate()), "");
}

}  // namespace
}  // namespace vorn
