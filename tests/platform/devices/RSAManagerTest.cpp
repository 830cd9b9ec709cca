/*
 * Checks which RSAManager answers when an installed manager, a native one and the headless
 * fallback compete. Recording managers put their own name into the keys they return and log key
 * generation, so a test can tell which one was reached. The choice depends on static state in
 * RSAManager and NativeLookup, which the fixture clears before and after each test and the table
 * test clears again for each row.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/HeadlessRSAManager.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/devices/RSAManager.h"

namespace vorn {
namespace {

// A key store that records what reaches it.
class RecordingRSAManager : public RSAManager {
public:
    // The name ends up in both keys: "native" gives "native private" and "native public".
    RecordingRSAManager(std::string name, bool supported) : name_(std::move(name)), supported_(supported) {}
    bool isSupported() override { return supported_; }
    bool generateKeyPair(std::int32_t bits) override {
        // The size is kept in the text, so a call with 1024 bits reads "generate 1024" and a
        // changed size would show up in the comparison.
        calls.push_back("generate " + std::to_string(bits));
        return true;
    }
    std::optional<std::string> getPrivateKey() override { return name_ + " private"; }
    std::optional<std::string> getPublicKey() override { return name_ + " public"; }

    std::vector<std::string> calls;

private:
    std::string name_;
    bool supported_;
};

class RSAManagerTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Three separate pieces of state decide the answer: the installed manager, the registered
    // factories, and what RSAManager itself keeps of the native side. Clearing the registrations
    // alone would not drop the last one, so a manager from an earlier row could still answer.
    static void reset() {
        RSAManager::ref.set(nullptr);
        NativeLookup::clear();
        RSAManager::forgetNative();
    }
};

TEST_F(RSAManagerTest, HeadlessByDefault) {
    std::shared_ptr<RSAManager> manager = RSAManager::get();
    EXPECT_FALSE(manager->isSupported());
    EXPECT_FALSE(manager->generateKeyPair(2048));
    EXPECT_FALSE(manager->getPrivateKey().has_value());
    EXPECT_FALSE(manager->getPublicKey().has_value());
}

// Which manager answers: the installed one as it is (even unsupported), else
// a supported device side, else the headless one; the calls reach only it.
TEST_F(RSAManagerTest, TheInstalledOneWinsThenASupportedDeviceSideThenHeadless) {
    struct Row {
        const char* name;
        bool installed;
        bool installedSupported;
        bool native;
        bool nativeSupported;
        const char* answers;  // "installed", "native" or "headless"
    } rows[] = {
        {"nothing", false, false, false, false, "headless"},
        {"unsupported device side", false, false, true, false, "headless"},
        {"supported device side", false, false, true, true, "native"},
        {"installed over a supported device side", true, true, true, true, "installed"},
        {"installed even when unsupported", true, false, true, true, "installed"},
        {"installed alone", true, true, false, false, "installed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share the static state, so each must start with nothing installed or
        // registered.
        reset();
        // Both managers are built for each row, even when neither is put in place, so that the
        // unused ones can be checked for having received no calls.
        auto installed = std::make_shared<RecordingRSAManager>("installed", row.installedSupported);
        auto native = std::make_shared<RecordingRSAManager>("native", row.nativeSupported);
        if (row.native) {
            // The factory hands out this same object instead of a new one; otherwise the calls
            // would be logged on an instance the test cannot see.
            NativeLookup::registerInterface(RSAManager::NAME, [native] { return native; });
        }
        if (row.installed) {
            RSAManager::ref.set(installed);
        }
        std::shared_ptr<RSAManager> manager = RSAManager::get();
        const std::string answers = row.answers;
        // The result is ignored because it differs by row: a recording manager returns true, the
        // headless one false.
        manager->generateKeyPair(1024);
        EXPECT_EQ(installed->calls, answers == "installed" ? std::vector<std::string>{"generate 1024"}
                                                           : std::vector<std::string>{});
        EXPECT_EQ(native->calls, answers == "native" ? std::vector<std::string>{"generate 1024"}
                                                     : std::vector<std::string>{});
        // The key confirms who answered: for "native" it must be "native public", and for
        // "headless" there must be no key.
        EXPECT_EQ(manager->getPublicKey(),
                  answers == "headless" ? std::nullopt : std::optional<std::string>(answers + " public"));
    }
}

}  // namespace
}  // namespace vorn
