/*
 * Checks how the four managers (device, connection, RSA, Safari view) stand between their callers
 * and a device side that may be absent, unsupported or working. Fake sides are registered as
 * factories in NativeLookup, a manager's get() leads to them, and a shared counter tells which
 * calls got through. One table of calls with their default answers serves both the tests where the
 * defaults must come back and the one where the side must answer. Registry, kept sides and counter
 * are global, so the fixture resets them around each of its tests. The last tests cover lookup
 * under two threads, the class lock and the interfaces that are used without a manager.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/ConnectionManager.h"
#include "platform/devices/DeviceManager.h"
#include "platform/interfaces/IBluetooth.h"
#include "platform/interfaces/ITouchId.h"
#include "platform/interfaces/NativeLookup.h"
#include "platform/devices/RSAManager.h"
#include "platform/devices/SafariViewManager.h"

namespace vorn {
namespace {

// An absent text is shown without quotes, so it stays distinct from an empty one, shown as two
// quotes.
std::string show(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }
std::string show(const std::string& text) { return "\"" + text + "\""; }
// A string literal passed to show would land here, as a pointer converts to bool before it
// converts to std::string. Wrap literals in std::string first.
std::string show(bool value) { return value ? "true" : "false"; }

// Device sides that answer something else than every default and count
// what reaches them besides `isSupported`.
std::atomic<int> touched{0};

// The comma expressions count the call and then yield the answer. isSupported leaves the counter
// alone, so a manager may ask it any number of times without upsetting the totals.
class BusyDevice : public DeviceManager {
public:
    explicit BusyDevice(bool supported) : supported_(supported) {}
    bool isSupported() override { return supported_; }
    std::string getCurrentDeviceModel() override { return ++touched, "model"; }
    std::string getUUID() override { return ++touched, "0123456789abcdef0123456789abcdef"; }
    std::string getSessionID() override { return ++touched, "session"; }
    std::string getBuildVersion() override { return ++touched, "1.2"; }
    std::string getBuildNumber() override { return ++touched, "7"; }
    std::optional<std::string> getCurrentDeviceName() override { return ++touched, "host"; }
    void registerPushNotification() override { ++touched; }
    bool addSkipBackupAttributeToItemAtPath(const std::string&) override { return ++touched, true; }
    std::string getMotionData() override { return ++touched, "0.5"; }
    void initMotionData() override { ++touched; }
    void stopMotionData() override { ++touched; }
    void sendHttpPost(const std::string&, const std::string&) override { ++touched; }
    void initVibrate() override { ++touched; }
    void stopVibrate() override { ++touched; }
    void setStatusBarBlackBackground() override { ++touched; }

private:
    bool supported_;
};

class BusyConnection : public ConnectionManager {
public:
    explicit BusyConnection(bool supported) : supported_(supported) {}
    bool isSupported() override { return supported_; }
    // False is also the default answer, so in the table this call shows up in the counter but not
    // as a differing result.
    bool reachabilityForInternetConnection() override { return ++touched, false; }
    bool checkSslCertificateWithPage(const std::string&) override { return ++touched, true; }
    std::optional<std::string> getSslCertificate() override { return ++touched, "MII="; }
    std::optional<std::string> getBrowserTitleWithPeer(std::int64_t) override { return ++touched, "title"; }
    std::optional<std::string> getSslCertificateWithPeer(std::int64_t) override { return ++touched, "MIJ="; }
    void clearBrowserCache(std::int64_t) override { ++touched; }
    void reloadBrowser(std::int64_t) override { ++touched; }
    void setBrowserBackgroundColor(bool) override { ++touched; }
    void startSpinner() override { ++touched; }
    void stopSpinner() override { ++touched; }

private:
    bool supported_;
};

// Also the base of the side in SupportIsAskedOnEveryCall, which replaces the fixed isSupported
// with one that can change.
class BusyRsa : public RSAManager {
public:
    explicit BusyRsa(bool supported) : supported_(supported) {}
    bool isSupported() override { return supported_; }
    bool generateKeyPair(std::int32_t) override { return ++touched, true; }
    std::optional<std::string> getPrivateKey() override { return ++touched, "private"; }
    std::optional<std::string> getPublicKey() override { return ++touched, "public"; }

private:
    bool supported_;
};

class BusySafari : public SafariViewManager {
public:
    explicit BusySafari(bool supported) : supported_(supported) {}
    bool isSupported() override { return supported_; }
    void initSessionWithUrl(const std::string&) override { ++touched; }
    std::optional<std::string> waitForResponse() override { return ++touched, "vorn://back"; }
    void destroy() override { ++touched; }

private:
    bool supported_;
};

// Clears both layers: the registered factories and the sides that the managers have already looked
// up. A found side is kept, so clearing the registry alone would let the side of one test answer
// in the next.
void forgetAll() {
    NativeLookup::clear();
    DeviceManager::forgetNative();
    ConnectionManager::forgetNative();
    RSAManager::forgetNative();
    SafariViewManager::forgetNative();
}

// Registers a factory for each of the four managers; the side itself is made when a lookup runs
// it. That happens after this function has returned, so the flag is captured by value.
void registerAll(bool supported) {
    NativeLookup::registerInterface(DeviceManager::NAME, [=] { return std::make_shared<BusyDevice>(supported); });
    NativeLookup::registerInterface(ConnectionManager::NAME,
                                    [=] { return std::make_shared<BusyConnection>(supported); });
    NativeLookup::registerInterface(RSAManager::NAME, [=] { return std::make_shared<BusyRsa>(supported); });
    NativeLookup::registerInterface(SafariViewManager::NAME, [=] { return std::make_shared<BusySafari>(supported); });
}

class NativeManagers : public ::testing::Test {
protected:
    void SetUp() override {
        forgetAll();
        touched = 0;
    }
    // Needed after the test as well as before it: some factories refer to locals of the test body,
    // which are gone by now, and must not be left in the registry.
    void TearDown() override { forgetAll(); }
};

// A call, turned into text so that different result types fit one table, with the text that the
// manager's default gives. The call field is just a label for failure messages.
struct DefaultCase {
    const char* call;
    std::function<std::string()> run;
    const char* expected;
};

// Built on first use and then shared by reference. Each entry calls get() when it is run, not when
// the table is built, so the same entries work under whatever is registered at that moment. Calls
// without a result yield "-" after the call. An added entry changes the number of calls that
// ASupportedSideIsForwardedTo expects, and one with a differing result changes its 17 too.
const std::vector<DefaultCase>& defaultCases() {
    static const std::vector<DefaultCase> cases = {
        {"getCurrentDeviceModel", [] { return show(DeviceManager::get()->getCurrentDeviceModel()); }, "\"\""},
        {"getCurrentDeviceName", [] { return show(DeviceManager::get()->getCurrentDeviceName()); }, "none"},
        {"getUUID", [] { return show(DeviceManager::get()->getUUID()); }, "\"\""},
        {"getSessionID", [] { return show(DeviceManager::get()->getSessionID()); }, "\"\""},
        {"getBuildVersion", [] { return show(DeviceManager::get()->getBuildVersion()); }, "\"\""},
        {"getBuildNumber", [] { return show(DeviceManager::get()->getBuildNumber()); }, "\"\""},
        {"registerPushNotification", [] { return DeviceManager::get()->registerPushNotification(), std::string("-"); },
         "-"},
        {"addSkipBackupAttributeToItemAtPath",
         [] { return show(DeviceManager::get()->addSkipBackupAttributeToItemAtPath("/cn1storage/x")); }, "false"},
        {"sendHttpPost", [] { return DeviceManager::get()->sendHttpPost("https://h/", "<x/>"), std::string("-"); },
         "-"},
        {"getMotionData", [] { return show(DeviceManager::get()->getMotionData()); }, "\"\""},
        {"initMotionData", [] { return DeviceManager::get()->initMotionData(), std::string("-"); }, "-"},
        {"stopMotionData", [] { return DeviceManager::get()->stopMotionData(), std::string("-"); }, "-"},
        {"initVibrate", [] { return DeviceManager::get()->initVibrate(), std::string("-"); }, "-"},
        {"stopVibrate", [] { return DeviceManager::get()->stopVibrate(), std::string("-"); }, "-"},
        {"setStatusBarBlackBackground",
         [] { return DeviceManager::get()->setStatusBarBlackBackground(), std::string("-"); }, "-"},
        {"initSessionWithUrl",
         [] { return SafariViewManager::get()->initSessionWithUrl("https://h/"), std::string("-"); }, "-"},
        {"waitUntilFinish", [] { return show(SafariViewManager::get()->waitForResponse()); }, "none"},
        {"destroy", [] { return SafariViewManager::get()->destroy(), std::string("-"); }, "-"},
        // Without a device side no route is reported: the transport's own
        // headless manager is the one that answers a set value.
        {"reachabilityForInternetConnection",
         [] { return show(ConnectionManager::get()->reachabilityForInternetConnection()); }, "false"},
        {"checkSslCertificateWithPage",
         [] { return show(ConnectionManager::get()->checkSslCertificateWithPage("https://h/")); }, "false"},
        {"getBrowserTitle", [] { return show(ConnectionManager::get()->getBrowserTitleWithPeer(7)); }, "none"},
        {"getSslCertificate(handle)", [] { return show(ConnectionManager::get()->getSslCertificateWithPeer(7)); },
         "none"},
        {"getSslCertificate", [] { return show(ConnectionManager::get()->getSslCertificate()); }, "none"},
        {"clearBrowserCache", [] { return ConnectionManager::get()->clearBrowserCache(0), std::string("-"); }, "-"},
        {"reloadBrowser", [] { return ConnectionManager::get()->reloadBrowser(7), std::string("-"); }, "-"},
        {"setBrowserBackgroundColor",
         [] { return ConnectionManager::get()->setBrowserBackgroundColor(false), std::string("-"); }, "-"},
        {"startSpinner", [] { return ConnectionManager::get()->startSpinner(), std::string("-"); }, "-"},
        {"stopSpinner", [] { return ConnectionManager::get()->stopSpinner(), std::string("-"); }, "-"},
        {"RSA isSupported", [] { return show(RSAManager::get()->isSupported()); }, "false"},
        {"generateKeyPair", [] { return show(RSAManager::get()->generateKeyPair(2048)); }, "false"},
        {"getPrivateKey", [] { return show(RSAManager::get()->getPrivateKey()); }, "none"},
        {"getPublicKey", [] { return show(RSAManager::get()->getPublicKey()); }, "none"},
    };
    return cases;
}

// Two passes over the same table: first with empty registries, then with four sides that are
// present but say they are unsupported. A caller must not be able to tell the two apart by the
// answers.
TEST_F(NativeManagers, EveryDefaultWithNothingRegisteredAndWithAnUnsupportedSide) {
    for (const bool registered : {false, true}) {
        // Starts the second pass from the same empty state as the first.
        forgetAll();
        if (registered) {
            registerAll(false);
        }
        for (const auto& c : defaultCases()) {
            EXPECT_EQ(c.run(), c.expected) << c.call << (registered ? " (unsupported side)" : " (nothing registered)");
        }
        // In the second pass this is the real check: the sides would have counted any call passed
        // on to them, even one whose result was then thrown away.
        EXPECT_EQ(touched.load(), 0) << "an unsupported side is asked nothing but isSupported";
    }
}

// The same table with working sides. The counter proves that calls arrive, the differing results
// prove that the side's answers come back.
TEST_F(NativeManagers, ASupportedSideIsForwardedTo) {
    registerAll(true);
    int differing = 0;
    for (const auto& c : defaultCases()) {
        differing += c.run() != c.expected ? 1 : 0;
    }
    // Calls without a result show no difference, but each one reached the side.
    EXPECT_EQ(touched.load(), static_cast<int>(defaultCases().size()) - 1);  // isSupported itself is not counted
    // Of the 32 entries, 14 have no result and always give "-", and the reachability answer equals
    // its default: 32 - 14 - 1 = 17.
    EXPECT_EQ(differing, 17);
    // These calls raise the counter again, so they have to follow the check of touched.
    EXPECT_EQ(DeviceManager::get()->getCurrentDeviceName(), "host");
    EXPECT_FALSE(ConnectionManager::get()->reachabilityForInternetConnection());
    EXPECT_EQ(SafariViewManager::get()->waitForResponse(), "vorn://back");
}

// The flag is shared between the test and the side, so support can change while the manager keeps
// the same side. The answers must follow the flag at once, false, then true, then none, with a
// single lookup behind them.
TEST_F(NativeManagers, SupportIsAskedOnEveryCall) {
    auto supported = std::make_shared<std::atomic<bool>>(false);
    class Switching : public BusyRsa {
    public:
        // The true given to the base has no effect on support, because isSupported is overridden
        // to read the shared flag.
        explicit Switching(std::shared_ptr<std::atomic<bool>> on) : BusyRsa(true), on_(std::move(on)) {}
        bool isSupported() override { return on_->load(); }

    private:
        std::shared_ptr<std::atomic<bool>> on_;
    };
    int lookups = 0;
    NativeLookup::registerInterface(RSAManager::NAME, [&] {
        ++lookups;
        return std::make_shared<Switching>(supported);
    });
    EXPECT_FALSE(RSAManager::get()->generateKeyPair(2048));
    *supported = true;
    EXPECT_TRUE(RSAManager::get()->generateKeyPair(2048));
    *supported = false;
    EXPECT_EQ(RSAManager::get()->getPublicKey(), std::nullopt);
    EXPECT_EQ(lookups, 1);  // the unsupported side was kept
}

TEST_F(NativeManagers, AFailedLookupIsRetriedAndASuccessfulOneMadeOnceUnderTwoThreads) {
    std::atomic<int> lookups{0};
    std::atomic<bool> ready{false};
    // The return type is spelled out because the two returns, nullptr and a shared pointer to
    // BusyDevice, would not deduce to one type.
    NativeLookup::registerInterface(DeviceManager::NAME, [&]() -> std::shared_ptr<NativeInterface> {
        // Counted before the readiness check, so that failed lookups are included.
        ++lookups;
        if (!ready.load()) {
            return nullptr;  // the side cannot be made yet
        }
        return std::make_shared<BusyDevice>(true);
    });
    EXPECT_EQ(DeviceManager::get()->getUUID(), "");
    EXPECT_EQ(DeviceManager::get()->getUUID(), "");
    EXPECT_EQ(lookups.load(), 2);  // each failed call looked up again

    ready = true;
    // Lets both threads go together, while no side is kept yet, to make them compete for the first
    // successful lookup.
    std::latch start(2);
    std::vector<std::string> seen(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread writes its own element of a vector that was sized beforehand, so no lock
            // is needed; the joins come before the reading.
            seen[static_cast<std::size_t>(i)] = DeviceManager::get()->getUUID();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Two failed lookups before and one successful: the thread that came second must use the side
    // found by the first, not make another.
    EXPECT_EQ(lookups.load(), 3);
    EXPECT_EQ(seen[0], "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(seen[1], seen[0]);
    DeviceManager::get()->getMotionData();
    EXPECT_EQ(lookups.load(), 3);  // never again
}

TEST_F(NativeManagers, TheDeviceSidesStateCallsRunUnderTheReentrantClassLock) {
    // A side that looks at the manager's class lock from within its own methods, that is, while
    // the manager's call is still under way.
    class Probing : public BusyDevice {
    public:
        Probing() : BusyDevice(true) {}
        std::string getMotionData() override {
            heldElsewhere = lockedFromAnotherThread();
            // Goes back through the manager while the lock is held. With a lock that is not
            // re-entrant, this thread would wait for itself and the test would hang.
            DeviceManager::get()->getUUID();  // re-entry on the same thread must not block
            return "1";
        }
        std::string getBuildNumber() override {
            buildNumberLocked = lockedFromAnotherThread();
            return "7";
        }
        // Tells whether some other thread holds the class lock. The attempt needs a thread of its
        // own, since a re-entrant lock lets its holder in again and try_lock would succeed there.
        static bool lockedFromAnotherThread() {
            bool locked = false;
            std::thread([&] {
                locked = !DeviceManager::classLock().try_lock();
                if (!locked) {
                    // The attempt got the lock, so it has to be given back, and by the thread that
                    // took it.
                    DeviceManager::classLock().unlock();
                }
            }).join();
            return locked;
        }
        // Both flags start with the value that the test rejects, so a probe that was never called
        // fails the checks as well.
        bool heldElsewhere = false;
        bool buildNumberLocked = true;
    };
    // The factory hands out this same object, which lets the test read the flags after the calls.
    auto probe = std::make_shared<Probing>();
    NativeLookup::registerInterface(DeviceManager::NAME, [probe] { return probe; });
    EXPECT_EQ(DeviceManager::get()->getMotionData(), "1");
    EXPECT_TRUE(probe->heldElsewhere);
    EXPECT_EQ(DeviceManager::get()->getBuildNumber(), "7");
    EXPECT_FALSE(probe->buildNumberLocked);  // the getters take the lock only to look up
}

// Unlike the managers, create() keeps nothing: without a factory it gives null, with one it gives
// a new object on each call. IBluetooth::get() can be called in both cases and answers as
// unsupported when nothing is registered.
TEST_F(NativeManagers, DirectInterfacesAreLookedUpFreshEachTime) {
    class Touch : public ITouchId {
    public:
        bool isSupported() override { return true; }
        std::int32_t getBiometryType() override { return TOUCH_ID; }
        void authenticate(const std::string&) override {}
        std::int32_t getStatus() override { return STATUS_OPEN; }
    };
    class Radio : public IBluetooth {
    public:
        bool isSupported() override { return true; }
    };
    EXPECT_EQ(ITouchId::create(), nullptr);
    EXPECT_EQ(IBluetooth::create(), nullptr);
    EXPECT_FALSE(IBluetooth::get()->isSupported());
    NativeLookup::registerInterface(ITouchId::NAME, [] { return std::make_shared<Touch>(); });
    NativeLookup::registerInterface(IBluetooth::NAME, [] { return std::make_shared<Radio>(); });
    const auto first = ITouchId::create();
    ASSERT_NE(first, nullptr);
    // first is still held, so the new object cannot have been given its address and the pointers
    // differ for certain.
    EXPECT_NE(ITouchId::create(), first);
    EXPECT_EQ(first->getResult(), std::nullopt);
    const auto radio = IBluetooth::create();
    ASSERT_NE(radio, nullptr);
    EXPECT_NE(IBluetooth::create(), radio);
    EXPECT_TRUE(IBluetooth::get()->isSupported());
    // Radio overrides nothing but isSupported, so the status and the count come from the defaults
    // in IBluetooth.
    EXPECT_EQ(radio->getStatus(), IBluetooth::STATUS_STARTED);
    EXPECT_EQ(radio->getFoundCount(), 0);
}

// The running statuses form no range: 3 and 4 belong to them while 2 and 5 do not, and -1 does
// while -2 does not. A plain comparison with a limit would therefore fail here. A number far
// outside, such as 1000, counts as not running.
TEST(BluetoothStatus, DiscoveryGoesOnOnlyWhileTheStackMayStillAnswer) {
    for (const std::int32_t status : {0, 1, -1, 4, 3}) {
        EXPECT_TRUE(IBluetooth::isRunningStatus(status)) << status;
    }
    for (const std::int32_t status : {2, 5, -2, 6, 1000}) {
        EXPECT_FALSE(IBluetooth::isRunningStatus(status)) << status;
    }
}

}  // namespace
}  // namespace vorn
