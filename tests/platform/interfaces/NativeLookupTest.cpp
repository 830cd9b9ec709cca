/*
 * Checks the registry that maps interface names to factories. A lookup runs the factory registered
 * under the name and returns its object, or null when the name is unknown or the object is not of
 * the requested type. The registry is static, so the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/interfaces/NativeLookup.h"

namespace vorn {
namespace {

class FakeCamera : public NativeInterface {
public:
    explicit FakeCamera(bool supported) : supported_(supported) {}
    bool isSupported() override { return supported_; }

private:
    bool supported_;
};

class OtherInterface : public NativeInterface {
public:
    bool isSupported() override { return true; }
};

class NativeLookupTest : public ::testing::Test {
protected:
    void SetUp() override { NativeLookup::clear(); }
    void TearDown() override { NativeLookup::clear(); }
};

TEST_F(NativeLookupTest, LooksUpByNameWithANewObjectEachTime) {
    NativeLookup::registerInterface("IQRNativeCalls", [] { return std::make_shared<FakeCamera>(false); });
    NativeLookup::registerInterface("ITouchId", [] { return std::make_shared<OtherInterface>(); });
    // Registering a name again replaces its factory; the two differ in isSupported(), which shows
    // below which one is in force.
    NativeLookup::registerInterface("IQRNativeCalls", [] { return std::make_shared<FakeCamera>(true); });

    EXPECT_EQ(NativeLookup::registeredNames(), (std::vector<std::string>{"IQRNativeCalls", "ITouchId"}));
    auto first = NativeLookup::create<FakeCamera>("IQRNativeCalls");
    auto second = NativeLookup::create<FakeCamera>("IQRNativeCalls");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isSupported());  // the later registration won
    // Both objects are still held here, so different pointers prove that the factory ran twice.
    EXPECT_NE(first, second);
    EXPECT_FALSE(NativeLookup::create<FakeCamera>("ITouchId"));  // another type
    EXPECT_FALSE(NativeLookup::create("IBluetooth"));            // never registered
    EXPECT_FALSE(NativeLookup::create("iqrnativecalls"));        // names are exact
}

}  // namespace
}  // namespace vorn
